#include "xml/textutils.h"

#include <cstring>
#include <utility>

#include "xml/codepage.h"

namespace {

char* CopyOf(const char* text, size_t length) {
    char* buffer = new char[length + 1]();
    if (length > 0) std::memcpy(buffer, text, length);
    return buffer;
}

}  // namespace

TOwnedString::TOwnedString(const char* text) {
    Assign(text);
}

TOwnedString::TOwnedString(const TOwnedString& other) {
    Assign(other.FBuffer);
}

TOwnedString& TOwnedString::operator=(const TOwnedString& other) {
    if (this != &other) {
        if (other.FBuffer)
            Assign(other.FBuffer);
        else
            Reset();
    }
    return *this;
}

TOwnedString::TOwnedString(TOwnedString&& other) noexcept {
    *this = std::move(other);
}

TOwnedString& TOwnedString::operator=(TOwnedString&& other) noexcept {
    if (this == &other) return *this;
    FreeHeap();
    if (other.IsInline()) {
        std::memcpy(FInline, other.FInline, kInline);
        FBuffer = FInline;
    } else {
        FBuffer = other.FBuffer;
    }
    other.FBuffer = nullptr;
    return *this;
}

void TOwnedString::Assign(const char* text) {
    if (text) Assign(std::string_view(text));
}

void TOwnedString::AssignLong(std::string_view text) {
    // The copy is made before the old buffer goes: text may lie inside it.
    if (text.size() < kInline) {
        char copy[kInline];
        if (!text.empty()) std::memcpy(copy, text.data(), text.size());
        FreeHeap();
        if (!text.empty()) std::memcpy(FInline, copy, text.size());
        FInline[text.size()] = '\0';
        FBuffer = FInline;
        return;
    }
    char* fresh = CopyOf(text.data(), text.size());
    FreeHeap();
    FBuffer = fresh;
}

void TOwnedString::Reset() {
    FreeHeap();
    FBuffer = nullptr;
}

char* TOwnedString::Release() {
    char* buffer = IsInline() ? CopyOf(FInline, std::strlen(FInline)) : FBuffer;
    FBuffer = nullptr;
    return buffer;
}

void TOwnedString::Adopt(char* buffer) {
    if (buffer == FBuffer) return;
    FreeHeap();
    FBuffer = buffer;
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
    if (holder) holder->Adopt(new char[n]());
}

void ReplaceChar(char* text, char oldChar, char newChar) {
    if (!text) return;
    for (; *text; ++text)
        if (*text == oldChar) *text = newChar;
}

int CompareWithCase(const char* a, const char* b, bool caseSensitive) {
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
    for (const char* at = std::strstr(text, pattern); at; at = std::strstr(at + length, pattern))
        ++count;
    return count;
}

void ReplaceSubstrings(const char* source, std::string& destination, const char* pattern,
                       const char* replacement) {
    if (!source) return;
    if (!pattern || !*pattern || !replacement) {
        destination += source;
        return;
    }
    size_t length = std::strlen(pattern);
    const char* rest = source;
    for (const char* at = std::strstr(rest, pattern); at; at = std::strstr(rest, pattern)) {
        destination.append(rest, at - rest);
        destination += replacement;
        rest = at + length;
    }
    destination += rest;
}

void ReplaceAll(TOwnedString* holder, const char* pattern, const char* replacement) {
    if (!holder || !holder->HasValue() || !pattern || !replacement) return;
    if (CountSubstrings(holder->Get(), pattern) == 0) return;
    std::string result;
    ReplaceSubstrings(holder->Get(), result, pattern, replacement);
    holder->Assign(std::string_view(result));
}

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
