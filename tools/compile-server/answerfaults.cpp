/*
 * Turns textual fault rules into a list and deals them out answer by answer. Add checks a rule
 * against the Kinds table and stores it. Take hands over the stored rules in the order they were
 * added and drops those whose uses are spent.
 */
#include "tools/compile-server/answerfaults.h"

#include "tools/gateway/parsenumber.h"

namespace {

enum class TArg { None, Optional, Required };

struct TKindName {
    TAnswerFault Kind;
    const char* Name;
    TArg Arg;
    long Default;
};

// Add takes the spelling, the need for a value and the default from here. A default counts only
// when the rule has no "=", and it does not pass through ValidArg.
constexpr TKindName Kinds[] = {
    {TAnswerFault::Slow, "slow", TArg::Required, 0},
    {TAnswerFault::Drip, "drip", TArg::Required, 0},
    {TAnswerFault::Silence, "silence", TArg::None, 0},
    {TAnswerFault::Close, "close", TArg::Optional, 0},
    {TAnswerFault::Chunked, "chunked", TArg::Optional, 1000},
    {TAnswerFault::BadChunk, "badchunk", TArg::None, 0},
    {TAnswerFault::Length, "length", TArg::Required, 0},
    {TAnswerFault::Continue, "continue", TArg::None, 0},
    {TAnswerFault::BareLf, "barelf", TArg::None, 0},
    {TAnswerFault::Status, "status", TArg::Required, 0},
    {TAnswerFault::Gzip, "gzip", TArg::None, 0},
};

bool ValidArg(TAnswerFault kind, long value) {
    switch (kind) {
        case TAnswerFault::Chunked: return value >= 1;
        case TAnswerFault::Status: return value >= 100 && value <= 999;
        case TAnswerFault::Length: return value != 0;
        default: return value >= 0;
    }
}

}  // namespace

const char* TAnswerFaults::KindName(TAnswerFault kind) {
    for (const auto& k : Kinds)
        if (k.Kind == kind) return k.Name;
    return "?";
}

// The count is cut off first, then the value: "length=+5*2" gives count 2, then value 5. A rule is
// stored only after all checks, so an error leaves the list unchanged.
std::string TAnswerFaults::Add(std::string_view text) {
    TAnswerRule rule;
    if (auto star = text.rfind('*'); star != std::string_view::npos) {
        std::string_view count = text.substr(star + 1);
        text = text.substr(0, star);
        if (count == "all")
            rule.Always = true;
        else if (!ParseNumber(count, rule.Count) || rule.Count == 0)
            return "count is neither a positive number nor all";
    }
    std::string_view arg;
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
        arg = text.substr(equals + 1);
        text = text.substr(0, equals);
    }
    for (const auto& k : Kinds) {
        if (text != k.Name) continue;
        rule.Kind = k.Kind;
        rule.Arg = k.Default;
        if (equals == std::string_view::npos) {
            if (k.Arg == TArg::Required) return std::string(k.Name) + " needs a value";
        } else {
            if (k.Arg == TArg::None) return std::string(k.Name) + " takes no value";
            // A sign only says which way a length lies.
            if (!arg.empty() && arg.front() == '+' && k.Kind == TAnswerFault::Length)
                arg.remove_prefix(1);
            if (!ParseNumber(arg, rule.Arg) || !ValidArg(k.Kind, rule.Arg))
                return std::string(k.Name) + " value out of range";
        }
        Rules.push_back(rule);
        return {};
    }
    return "unknown fault '" + std::string(text) + "'";
}

// The copy handed out is made before the count drops. Add refuses a count of 0, so the decrement
// cannot wrap; "all" rules skip it.
std::vector<TAnswerRule> TAnswerFaults::Take() {
    std::vector<TAnswerRule> taken;
    std::vector<TAnswerRule> kept;
    for (auto& rule : Rules) {
        taken.push_back(rule);
        if (rule.Always || --rule.Count > 0) kept.push_back(rule);
    }
    Rules.swap(kept);
    return taken;
}
