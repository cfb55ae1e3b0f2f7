/*
 * Cuts a pattern into pieces once, at construction, and walks them over each line with a cursor
 * that never moves back; an empty piece list marks a pattern without wildcard and switches to
 * plain equality.
 */
#include "optimiser/linepattern.h"

std::vector<std::optional<std::string>> splitAtSeparator(std::string_view text,
                                                         std::string_view separator) {
    std::vector<std::optional<std::string>> pieces;
    if (separator.empty() || text.find(separator) == std::string_view::npos) return pieces;
    std::string_view::size_type start = 0;
    for (;;) {
        auto hit = text.find(separator, start);
        // After a closing separator start equals the text's length; substr allows that and gives
        // the empty last piece, so "a$smth$" yields "a" and none.
        auto piece = text.substr(start, hit == std::string_view::npos ? hit : hit - start);
        if (piece.empty()) {
            pieces.emplace_back(std::nullopt);
        } else {
            pieces.emplace_back(std::string(piece));
        }
        if (hit == std::string_view::npos) break;
        start = hit + separator.size();
    }
    return pieces;
}

TLinePattern::TLinePattern(std::string_view pattern)
    : FPattern(pattern), FPieces(splitAtSeparator(pattern, kWildcard)) {}

bool TLinePattern::Matches(std::string_view line) const {
    if (FPieces.size() < 2) return line == FPattern;
    std::string_view::size_type cursor = 0;
    for (std::size_t i = 0; i < FPieces.size(); ++i) {
        const bool last = i + 1 == FPieces.size();
        if (!FPieces[i]) {
            if (last) return true;
            // A wildcard at the start thus needs a character to stand for: "$smth$b" matches "ab"
            // but not "b".
            if (cursor < line.size()) ++cursor;
            continue;
        }
        const std::string& piece = *FPieces[i];
        // With "ab$smth$b" the line "ab" fails here: the cursor is at 2, so the closing "b" would
        // need a third character.
        if (last) {
            // The piece must end the line and may not start before the cursor.
            return line.size() >= cursor + piece.size() && line.ends_with(piece);
        }
        auto hit = line.find(piece, cursor);
        if (hit == std::string_view::npos) return false;
        cursor = hit + piece.size();
    }
    return true;
}

bool matchLinePattern(std::string_view line, std::string_view pattern) {
    return TLinePattern(pattern).Matches(line);
}
