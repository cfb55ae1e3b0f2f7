/*
 * Turns fault rules written as text into a list and hands them out one request at a time. Add and
 * AddLines both go through ParseRule, so a rule enters the list only once it has been read in
 * full. Take searches the list in the order the rules were added and uses up what it returns. An
 * earlier rule with count "all" therefore hides later ones for the requests it matches.
 */
#include "tools/gateway/faultplan.h"

#include "tools/gateway/parsenumber.h"

namespace {

struct TKindName {
    TFaultKind Kind;
    const char* Name;
    bool TakesArg;
};

// Both parsing and KindName read this table; TakesArg says whether =N is required or forbidden, as
// no kind has an optional argument.
constexpr TKindName Kinds[] = {
    {TFaultKind::Busy, "busy", false},   {TFaultKind::Code, "code", true},
    {TFaultKind::Short, "short", true},  {TFaultKind::Split, "split", true},
    {TFaultKind::Reset, "reset", false}, {TFaultKind::Silence, "silence", false},
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Cuts the part after the last `mark` off `text` into `part`.
bool CutSuffix(std::string_view& text, char mark, std::string_view& part) {
    // Without the mark, text and part are left alone. A mark at the very end still counts as found
    // and gives an empty part.
    auto at = text.rfind(mark);
    if (at == text.npos) return false;
    part = text.substr(at + 1);
    text = text.substr(0, at);
    return true;
}

}  // namespace

const char* TFaultPlan::KindName(TFaultKind kind) {
    for (const auto& k : Kinds)
        if (k.Kind == kind) return k.Name;
    return "?";
}

std::optional<TFaultRule> TFaultPlan::ParseRule(std::string_view text, std::string& error) {
    TFaultRule rule;
    text = Trim(text);
    std::string_view part;
    // Suffixes are cut from the right, in the reverse of their written order. For split=4*2@7 this
    // takes 7, then 2, then 4, and leaves the bare name split. Cutting at = first would make 4*2@7
    // the argument.
    if (CutSuffix(text, '@', part)) {
        std::uint32_t device = 0;
        if (!ParseNumber(part, device)) {
            error = "device is not a number";
            return std::nullopt;
        }
        rule.Device = device;
    }
    if (CutSuffix(text, '*', part)) {
        if (part == "all")
            rule.Always = true;
        else if (!ParseNumber(part, rule.Count) || rule.Count == 0) {
            error = "count is neither a positive number nor all";
            return std::nullopt;
        }
    }
    std::string_view arg;
    // Kept apart from the argument's text so that "short=" fails as a bad number while "short" is
    // told that it needs =N.
    const bool hasArg = CutSuffix(text, '=', arg);
    for (const auto& k : Kinds) {
        if (text != k.Name) continue;
        if (hasArg != k.TakesArg) {
            error = std::string(k.Name) + (k.TakesArg ? " needs =N" : " takes no =N");
            return std::nullopt;
        }
        rule.Kind = k.Kind;
        if (!hasArg) return rule;
        const bool code = k.Kind == TFaultKind::Code;
        // Only code is read as hex: code=1F gives 31 and code=100 is refused. A split of 0 is
        // refused since empty pieces would never get through an answer, while short=0 is allowed.
        if (!ParseNumber(arg, rule.Arg, code ? 16 : 10) || (code && rule.Arg > 0xFF) ||
            (k.Kind == TFaultKind::Split && rule.Arg == 0)) {
            error = code ? "code is not a hex byte" : "bad number after =";
            return std::nullopt;
        }
        return rule;
    }
    error = "unknown fault '" + std::string(text) + "'";
    return std::nullopt;
}

std::string TFaultPlan::Add(std::string_view text) {
    std::string error;
    auto rule = ParseRule(text, error);
    if (!rule) return error;
    Rules.push_back(*rule);
    return {};
}

std::string TFaultPlan::AddLines(std::string_view text) {
    std::string errors;
    while (!text.empty()) {
        auto end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes all that remains.
        auto line = text.substr(0, end);
        text = end == text.npos ? std::string_view() : text.substr(end + 1);
        if (auto hash = line.find('#'); hash != line.npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        // A bad line only adds to the errors; good lines before and after it still take effect.
        auto error = Add(line);
        if (!error.empty()) errors += "fault '" + std::string(line) + "': " + error + "\n";
    }
    return errors;
}

std::optional<TFaultRule> TFaultPlan::Take(std::optional<std::uint32_t> device) {
    for (auto it = Rules.begin(); it != Rules.end(); ++it) {
        // A rule bound to a device does not match a request whose device is unknown, because an
        // empty optional equals no number.
        if (it->Device && it->Device != device) continue;
        // Copied first, since the erase below destroys the stored rule. The copy holds the count
        // from before this request.
        TFaultRule taken = *it;
        // An "all" rule is never counted down. With *2, the first request leaves 1 and the second
        // removes the rule; the iterator is not used after the erase.
        if (!it->Always && --it->Count == 0) Rules.erase(it);
        return taken;
    }
    return std::nullopt;
}
