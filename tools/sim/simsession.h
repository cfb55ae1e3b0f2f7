// One conversation with the simulator user interface: requests in, one reply
// each out.
#pragma once

#include <string>

#include "tools/sim/simengine.h"
#include "tools/sim/simrequest.h"

// Where replies go; each reply is handed over whole and must be delivered
// before the next request is read.
class TReplySink {
  public:
    virtual ~TReplySink() = default;
    // false when the reply cannot be delivered (the reader has gone).
    virtual bool Write(const std::string& reply) = 0;
};

// Answers one request into reply: "<<SUC;" followed by the cycle document
// (CYCLE) or the word (GET), or "<<FLR;" with nothing changed; every reply
// ends with a line end.
void AnswerRequest(TSimEngine& engine, const TSimRequest& request, std::string& reply);

// Answers requests until the input ends or a reply cannot be delivered.
void ServeRequests(TSimEngine& engine, TByteSource& in, TReplySink& out);
