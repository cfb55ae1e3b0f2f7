/*
 * Holds owned strings in two forms, short ones inside the object and longer ones in a heap buffer,
 * and offers search, replace and compare routines for plain texts. Every change of value has to
 * free the old buffer and leave the form marker right, since later calls read that marker to
 * decide what the store contains. Buffers that cross the class boundary are arrays of char made
 * with new[].
 */
#include "xml/textutils.h"

#include <cstring>

#include "xml/codepage.h"

namespace {

char* CopyOf(const char* text, size_t length) {
    // The zero-filled extra byte is the terminator, so a length of 0 yields a valid empty string.
    char* buffer = new char[length + 1]();
    if (length > 0) std::memcpy(buffer, text, length);
    return buffer;
}

}  // namespace

TOwnedString::TOwnedString(const char* text) {
    // The store must say "no value" first, because Assign reads it to learn whether there is a
    // buffer to free.
    SetPointer(nullptr);
    Assign(text);
}

TOwnedString::TOwnedString(const TOwnedString& other) {
    SetPointer(nullptr);
    Assign(other.Get());
}

TOwnedString& TOwnedString::operator=(const TOwnedString& other) {
    if (this != &other) {
        if (other.HasValue())
            Assign(other.Get());
        else
            Reset();
    }
    return *this;
}

TOwnedString::TOwnedString(TOwnedString&& other) noexcept {
    // Copying the whole store moves either form. Clearing the source afterwards keeps two objects
    // from freeing one buffer.
    std::memcpy(FStore, other.FStore, sizeof FStore);
    other.SetPointer(nullptr);
}

TOwnedString& TOwnedString::operator=(TOwnedString&& other) noexcept {
    if (this == &other) return *this;
    FreeHeap();
    std::memcpy(FStore, other.FStore, sizeof FStore);
    other.SetPointer(nullptr);
    return *this;
}

void TOwnedString::Assign(const char* text) {
    if (text) Assign(std::string_view(text));
}

// Reached for texts over 15 characters, and for short ones while a heap buffer is still held.
void TOwnedString::AssignLong(std::string_view text) {
    // The copy is made before the old buffer goes: text may lie inside it.
    if (text.size() <= kInline) {
        char copy[kInline];
        if (!text.empty()) std::memcpy(copy, text.data(), text.size());
        FreeHeap();
        // The pointer occupies these same bytes, so they may be overwritten only after FreeHeap
        // has used it.
        if (!text.empty()) std::memcpy(FStore, copy, text.size());
        FStore[text.size()] = '\0';
        FStore[kInline] = '\0';
        return;
    }
    char* fresh = CopyOf(text.data(), text.size());
    FreeHeap();
    SetPointer(fresh);
}

void TOwnedString::Reset() {
    FreeHeap();
    SetPointer(nullptr);
}

char* TOwnedString::Release() {
    // An inline text has no buffer to give away, so a heap copy is made; the caller frees the
    // result in both cases.
    char* buffer = IsInline() ? CopyOf(FStore, std::strlen(FStore)) : Pointer();
    SetPointer(nullptr);
    return buffer;
}

void TOwnedString::Adopt(char* buffer) {
    // Adopting the buffer already held must not free it.
    if (!IsInline() && buffer == Pointer()) return;
    FreeHeap();
    // The value stays in heap form however short its text is.
    SetPointer(buffer);
}

char* NewString(const char* text) {
    return text ? CopyOf(text, std::strlen(text)) : nullptr;
}

char* NewString(std::string_view text) {
    return CopyOf(text.data(), text.size());
}

void AssignString(const char* text, TOwnedString* holder) {
    if (text && holder) holder->Assign(text);
}

void FreeBuffer(void* buffer) {
    delete[] static_cast<char*>(buffer);
}

void AllocBuffer(size_t n, TOwnedString* holder) {
    // n includes the terminator, so 8 bytes leave room for 7 characters.
    if (holder) holder->Adopt(new char[n]());
}

void ReplaceChar(char* text, char oldChar, char newChar) {
    if (!text) return;
    for (; *text; ++text)
        if (*text == oldChar) *text = newChar;
}

int CompareWithCase(const char* a, const char* b, bool caseSensitive) {
    // Two missing texts compare equal; otherwise the missing one gives -1 as a and 1 as b.
    if (!a || !b) return (a != nullptr) - (b != nullptr);
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    if (caseSensitive) {
        while (*x && *x == *y) ++x, ++y;
        return *x - *y;
    }
    const unsigned char* upper = UpperCaseTable(GetCodePage());
    while (*x && upper[*x] == upper[*y]) ++x, ++y;
    return upper[*x] - upper[*y];
}

int32_t CountSubstrings(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return 0;
    size_t length = std::strlen(pattern);
    int32_t count = 0;
    // The search resumes behind each match, so "aa" is found twice in "aaaa".
    for (const char* at = std::strstr(text, pattern); at; at = std::strstr(at + length, pattern))
        ++count;
    return count;
}

void ReplaceSubstrings(const char* source, std::string& destination, const char* pattern,
                       const char* replacement) {
    if (!source) return;
    // With nothing to search for or to put in, the source is still appended unchanged.
    if (!pattern || !*pattern || !replacement) {
        destination += source;
        return;
    }
    size_t length = std::strlen(pattern);
    const char* rest = source;
    for (const char* at = std::strstr(rest, pattern); at; at = std::strstr(rest, pattern)) {
        destination.append(rest, at - rest);
        destination += replacement;
        // Inserted text is not searched again, so replacing "a" by "aa" comes to an end.
        rest = at + length;
    }
    destination += rest;
}

void ReplaceAll(TOwnedString* holder, const char* pattern, const char* replacement) {
    if (!holder || !holder->HasValue() || !pattern || !replacement) return;
    // Without a match the holder keeps its present buffer, and pointers into it stay valid.
    if (CountSubstrings(holder->Get(), pattern) == 0) return;
    std::string result;
    ReplaceSubstrings(holder->Get(), result, pattern, replacement);
    holder->Assign(std::string_view(result));
}

// For "ab/cd" followed by two zero bytes, length 7 and c "/", the zeros bring it to 5 and the
// search for the slash to 3.
size_t LengthThroughLast(const char* buffer, size_t length, char c) {
    if (!buffer) return 0;
    while (length > 0 && buffer[length - 1] == '\0') --length;
    if (c == '\0') return length;
    while (length > 0 && buffer[length - 1] != c) --length;
    return length;
}

bool IsOnlySlashes(const char* path) {
    if (!path) return true;
    for (; *path; ++path)
        if (*path != '\\' && *path != '/') return false;
    return true;
}
