/*
 * Maps each request to one engine call and one reply. The loop reads, answers and writes strictly
 * in turn, reusing a single request and a single reply string, so every path has to set the reply
 * afresh.
 */
#include "tools/sim/simsession.h"

void AnswerRequest(TSimEngine& engine, const TSimRequest& request, std::string& reply) {
    static const char kSuccess[] = "<<SUC;";
    static const char kFailure[] = "<<FLR;\n";
    const std::string& command = request.Command;
    const auto& args = request.Args;
    reply.clear();
    bool ok = false;
    // The argument count is part of the match: CYCLE with an argument, or SET with one, runs
    // nothing and gets the failure reply.
    if (command == "CYCLE" && args.empty()) {
        engine.Cycle();
        reply = kSuccess;
        engine.WriteDocument(reply);
        reply += '\n';
        return;
    }
    if (command == "GET" && args.size() == 1) {
        std::string word;
        // An unknown word falls through with ok still false and so ends in the failure reply.
        if (engine.Clock().Get(args[0], &word)) {
            reply = kSuccess + word + '\n';
            return;
        }
    } else if (command == "SET" && args.size() == 2) {
        ok = engine.Clock().Set(args[0], args[1]);
    } else if (command == "SETPAR" && args.size() == 3) {
        ok = engine.SetParameter(args[0], args[1], args[2]);
    }
    reply = ok ? std::string(kSuccess) + '\n' : kFailure;
}

void ServeRequests(TSimEngine& engine, TByteSource& in, TReplySink& out) {
    TSimRequest request;
    std::string reply;
    for (;;) {
        switch (ReadRequest(in, &request)) {
            case rrEnd: return;
            // A malformed request still gets its reply, which keeps replies paired with requests;
            // the next read looks for a new "<<COM;".
            case rrMalformed: reply = "<<FLR;\n"; break;
            case rrRequest: AnswerRequest(engine, request, reply); break;
        }
        if (!out.Write(reply)) return;
    }
}
