/*
 * Keeps one process-wide code page and upper-cases 8-bit text by its table. The page comes from
 * the environment on first use and can be changed by SetCodePage; both ways admit only pages with
 * a table, so the upper-casing functions index the table without a null check.
 */
#include "xml/codepage.h"

#include <cstdlib>
#include <cstring>

#include "xml/codepagetables.h"

namespace {

int32_t& CurrentCodePage() {
    static int32_t codePage = CodePageFromSetting(std::getenv("TOVALIK_CODEPAGE"));
    return codePage;
}

}  // namespace

int32_t CodePageFromSetting(const char* value) {
    if (!value || !*value) return kDefaultCodePage;
    char* end = nullptr;
    long number = std::strtol(value, &end, 10);
    // The range is checked before narrowing: with a 64-bit long, 4294968546 would otherwise become
    // 1250. Trailing characters, as in "1250x", give the default.
    if (*end != '\0' || number < 0 || number > 65535) return kDefaultCodePage;
    return IsKnownCodePage(static_cast<int32_t>(number)) ? static_cast<int32_t>(number)
                                                         : kDefaultCodePage;
}

bool IsKnownCodePage(int32_t codePage) {
    return UpperCaseTable(codePage) != nullptr;
}

const unsigned char* UpperCaseTable(int32_t codePage) {
    switch (codePage) {
        case 1250:
            return kUpperCase1250;
        case 1251:
            return kUpperCase1251;
        case 1252:
            return kUpperCase1252;
        default:
            return nullptr;
    }
}

int32_t GetCodePage() {
    return CurrentCodePage();
}

bool SetCodePage(int32_t codePage) {
    if (!IsKnownCodePage(codePage)) return false;
    CurrentCodePage() = codePage;
    return true;
}

unsigned char UpperChar(unsigned char c) {
    return UpperCaseTable(GetCodePage())[c];
}

void UpperCase(char* text) {
    if (!text) return;
    const unsigned char* upper = UpperCaseTable(GetCodePage());
    // char may be signed, so without the cast a byte from 0x80 up would become a negative index.
    for (; *text; ++text) *text = static_cast<char>(upper[static_cast<unsigned char>(*text)]);
}

std::string UpperCopy(std::string_view text) {
    const unsigned char* upper = UpperCaseTable(GetCodePage());
    std::string result(text);
    // Goes by length, so unlike UpperCase it does not stop at a zero byte.
    for (char& c : result) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    return result;
}
