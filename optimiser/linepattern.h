#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wildcard of a line pattern: it stands for any text.
inline constexpr std::string_view kWildcard = "$smth$";

// The pieces of text between the occurrences of separator, left to right:
// one more than there are occurrences, an empty piece held as none. No
// pieces at all when the separator does not occur (or is empty).
std::vector<std::optional<std::string>> splitAtSeparator(std::string_view text,
                                                         std::string_view separator);

// A pattern of literal pieces joined by wildcards, cut once and matched
// against many lines.
class TLinePattern {
  public:
    explicit TLinePattern(std::string_view pattern);

    // The pieces are searched in order from a cursor: the first is not
    // anchored, each middle one is taken at its first occurrence, and the
    // last must end the line. An empty piece (wildcards side by side or at
    // either end) moves the cursor on by one character; at the end of the
    // pattern it takes the rest of the line. A pattern without wildcard
    // matches only a line equal to it.
    bool Matches(std::string_view line) const;

  private:
    std::string FPattern;
    std::vector<std::optional<std::string>> FPieces;
};

// One-off form of TLinePattern::Matches.
bool matchLinePattern(std::string_view line, std::string_view pattern);
