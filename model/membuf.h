// The text of a block or folder description held whole in memory for the
// lexer. Reading at or behind the end gives NUL, which the lexer takes as
// a blank, so no token reader can run past the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TMembuf {
  public:
    enum TLoad { ldRead, ldMissing, ldFailed };

    TMembuf() = default;
    // CR LF pairs become LF, as for any text-mode file.
    explicit TMembuf(std::string_view text) { SetText(text); }

    // Takes the whole file in one read. ldMissing (empty text) when there
    // is no such file, ldFailed when it exists but cannot be read.
    TLoad LoadFromFile(const std::string& path);
    void SetText(std::string_view text);

    // The character at the position, then one further; NUL at the end.
    char NextChar() {
        char c = FPosition < FText.size() ? FText[FPosition] : '\0';
        ++FPosition;
        return c;
    }
    // The character at the position without moving; NUL at the end.
    char Peek() const { return FPosition < FText.size() ? FText[FPosition] : '\0'; }
    // Moves by a signed count (the lexer steps back by one).
    void Skip(int32_t n) { FPosition += static_cast<size_t>(static_cast<ptrdiff_t>(n)); }
    bool AtEnd() const { return FPosition >= FText.size(); }
    size_t GetPosition() const { return FPosition; }
    size_t GetSize() const { return FText.size(); }

  private:
    std::string FText;
    size_t FPosition = 0;
};
