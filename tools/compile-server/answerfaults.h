#pragma once

#include <string>
#include <string_view>
#include <vector>

// Faults the compile server stand-in puts on its answers, so that a
// client's handling of a slow, silent or lying server can be tried.
//
// A rule reads KIND[=ARG][*COUNT]:
//   slow=MS       the answer in 8 pieces, MS milliseconds before each
//   drip=MS       the answer one byte at a time, MS milliseconds before each
//   silence       read the request, answer nothing, keep the connection
//   close=N       send the first N bytes of the answer (default 0), then close
//   chunked=N     the body in chunks of N bytes (default 1000)
//   badchunk      chunked, the second chunk announcing one byte more than it has
//   length=+N     Content-Length N more than the body has (or -N: less)
//   continue      an interim "100 Continue" answer first
//   barelf        the head's lines end with a line feed alone
//   status=NNN    this status instead of the server's own
//   gzip          the body gzip-coded, with Content-Encoding: gzip
// COUNT is how many requests the rule takes (default 1, "all" for every
// one). Every rule with uses left applies to the next answer.

enum class TAnswerFault { Slow, Drip, Silence, Close, Chunked, BadChunk, Length, Continue, BareLf, Status, Gzip };

struct TAnswerRule {
    TAnswerFault Kind = TAnswerFault::Slow;
    long Arg = 0;
    unsigned Count = 1;
    bool Always = false;
};

class TAnswerFaults {
  public:
    // Returns an error text for a rule that cannot be read, empty when added.
    std::string Add(std::string_view rule);
    // The rules for the next answer, each used up by it.
    std::vector<TAnswerRule> Take();

    static const char* KindName(TAnswerFault kind);

  private:
    std::vector<TAnswerRule> Rules;
};
