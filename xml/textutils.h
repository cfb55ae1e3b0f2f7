// Owned 8-bit strings and the small text routines every program shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A zero-terminated 8-bit string that either has no value or owns its
// buffer. No value and an empty string are different things: the XML writer
// writes no element for the first and an empty element for the second.
class TOwnedString {
  public:
    TOwnedString() { SetPointer(nullptr); }
    // nullptr gives no value.
    explicit TOwnedString(const char* text);
    TOwnedString(const TOwnedString& other);
    TOwnedString& operator=(const TOwnedString& other);
    TOwnedString(TOwnedString&& other) noexcept;
    TOwnedString& operator=(TOwnedString&& other) noexcept;
    ~TOwnedString() { FreeHeap(); }

    // nullptr when there is no value.
    const char* Get() const { return IsInline() ? FStore : Pointer(); }
    char* Data() { return IsInline() ? FStore : Pointer(); }
    bool HasValue() const { return IsInline() || Pointer() != nullptr; }
    // Empty when there is no value.
    std::string_view View() const {
        const char* text = Get();
        return text ? std::string_view(text) : std::string_view();
    }

    // Copies text; nullptr leaves the value as it is (see AssignString).
    void Assign(const char* text);
    void Assign(std::string_view text) {
        // Short texts, the most of them, are copied without a call.
        if (text.size() <= kInline && (IsInline() || !Pointer())) {
            CopyShort(FStore, text.data(), text.size());
            FStore[text.size()] = '\0';
            FStore[kInline] = '\0';
            return;
        }
        AssignLong(text);
    }
    // Drops the value.
    void Reset();
    // Hands the value over as a buffer allocated with new[]; no value after.
    char* Release();
    // Takes a buffer allocated with new[].
    void Adopt(char* buffer);

  private:
    // Texts of up to kInline characters (element names, most values) live
    // inside the object, which spares a reader one allocation per string.
    // The last byte of the store tells the two forms apart: 0 (then also the
    // terminator of a text of kInline characters) for a text inside, kPointer
    // for a pointer at the start of the store, to a buffer owned through new[]
    // or nullptr for no value.
    static constexpr size_t kInline = 15;
    static constexpr char kPointer = 1;
    // Copies n <= kInline bytes; every byte is loaded before any is stored,
    // so from may overlap to.
    static void CopyShort(char* to, const char* from, size_t n) {
        if (n >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n > 0) {
            char first = from[0], middle = from[n / 2], last = from[n - 1];
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
    }
    void AssignLong(std::string_view text);
    bool IsInline() const { return FStore[kInline] == '\0'; }
    char* Pointer() const {
        char* pointer;
        std::memcpy(&pointer, FStore, sizeof pointer);
        return pointer;
    }
    void SetPointer(char* pointer) {
        std::memcpy(FStore, &pointer, sizeof pointer);
        FStore[kInline] = kPointer;
    }
    void FreeHeap() {
        if (!IsInline()) delete[] Pointer();
    }

    alignas(char*) char FStore[kInline + 1];
};

// A new new[] copy of text, for lists of owned strings (freed by FreeBuffer);
// nullptr for nullptr.
char* NewString(const char* text);
char* NewString(std::string_view text);

// Replaces the holder's value by a copy of text (length + 1 zero-filled
// bytes). A nullptr text or holder changes nothing. text may point into the
// holder's own buffer.
void AssignString(const char* text, TOwnedString* holder);
// Array-deletes a buffer of char; the free function of owned strings in lists.
void FreeBuffer(void* buffer);
// Replaces the holder's value by n zero bytes; nothing for a nullptr holder.
void AllocBuffer(size_t n, TOwnedString* holder);
// Replaces every oldChar of text in place; nothing for nullptr.
void ReplaceChar(char* text, char oldChar, char newChar);
// 0 when equal; otherwise the sign of the first differing byte (unsigned).
// Without caseSensitive both are upper-cased by the current code page first.
// nullptr sorts before every text.
int CompareWithCase(const char* a, const char* b, bool caseSensitive);
// Non-overlapping occurrences, left to right; 0 for an empty or nullptr pattern.
int32_t CountSubstrings(const char* text, const char* pattern);
// Appends source to destination with every occurrence of pattern replaced.
void ReplaceSubstrings(const char* source, std::string& destination, const char* pattern,
                       const char* replacement);
// Replaces every occurrence of pattern in the holder's string; nothing when
// any argument is missing or the pattern does not occur.
void ReplaceAll(TOwnedString* holder, const char* pattern, const char* replacement);
// length without trailing zero bytes and, when c is not 0, without what
// follows the last c (0 when c does not occur).
size_t LengthThroughLast(const char* buffer, size_t length, char c);
// true for nullptr, "" or a text of "\" and "/" only.
bool IsOnlySlashes(const char* path);
