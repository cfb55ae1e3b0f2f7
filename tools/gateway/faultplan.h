#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Faults the gateway stand-in puts on its answers, so that a client's
// handling of a busy, broken or silent gateway can be tried on loopback.
//
// A rule reads KIND[=ARG][*COUNT][@DEVICE]:
//   busy          answer "Updating"
//   code=HH       answer with result code HH (hex) and no data
//   short=N       send only the first N bytes of the answer
//   split=N       send the answer in pieces of N bytes, pausing between them
//   reset         drop the connection with a reset instead of answering
//   silence       read the request and answer nothing
// COUNT is how many requests the rule takes (default 1, "all" for every
// one); @DEVICE limits it to requests for that device number.

enum class TFaultKind { Busy, Code, Short, Split, Reset, Silence };

struct TFaultRule {
    TFaultKind Kind = TFaultKind::Busy;
    unsigned Arg = 0;
    unsigned Count = 1;
    bool Always = false;
    std::optional<std::uint32_t> Device;
};

class TFaultPlan {
  public:
    // Returns an error text for a rule that cannot be read, empty when added.
    std::string Add(std::string_view rule);

    // Adds one rule per line (blank lines and # comments allowed); returns
    // the errors of the lines that were not taken, one per line.
    std::string AddLines(std::string_view text);

    // The fault for the next request to `device` (none: a request whose
    // device is not known): the first rule that applies, which is used up
    // by it; none when no rule applies.
    std::optional<TFaultRule> Take(std::optional<std::uint32_t> device);

    static std::optional<TFaultRule> ParseRule(std::string_view text, std::string& error);
    static const char* KindName(TFaultKind kind);

  private:
    std::vector<TFaultRule> Rules;
};
