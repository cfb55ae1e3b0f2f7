/*
 * Turns the text fields of one block parameter into typed, placed and linked data. BindDeclaration
 * expects the registered fields to be filled; it takes the type from the library declaration, and
 * only then can ParseValue reduce the text to one 32-bit word. Links are kept at both ends, in
 * FSources of the reader and FTargets of the source, and a parameter without a class borrows its
 * first source's address through them.
 */
#include "translator/params.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "translator/algoblock.h"
#include "translator/keywords.h"
#include "translator/libinterface.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The leading decimal number, clamped to 32 bits; nothing without digits.
std::optional<int32_t> LeadingInt(const char* text) {
    while (IsBlank(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return std::nullopt;
    long long value = 0;
    // Capping at 2^32 after each digit keeps value * 10 far from overflow, yet stays outside the
    // 32-bit range so that the final clamp still acts: "99999999999" ends as 2147483647, and with
    // a minus as -2147483648.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<long long>(value * 10 + (*text - '0'), 1LL << 32);
    if (negative) value = -value;
    value = std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

// The leading hexadecimal number, its low 32 bits; nothing without digits.
std::optional<int32_t> LeadingHex(const char* text) {
    char* end = nullptr;
    // strtoull does not clear errno on success, so an ERANGE left by an earlier call would pass
    // for an overflow here.
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 16);
    if (end == text) return std::nullopt;
    if (errno == ERANGE) value = 0xFFFFFFFFu;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<float> LeadingFloat(const char* text) {
    char* end = nullptr;
    float value = std::strtof(text, &end);
    if (end == text) return std::nullopt;
    return value;
}

}  // namespace

void TPars::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldInt("ID", 'I', &FID),
        FieldString("NAME", 'N', &FName),
        FieldBool("CONST", 'C', &FConst),
        FieldString("VALUE", 'V', &FValue),
        FieldInt("CONNECTPAR", 'P', &FConnectPar),
        FieldInt("CONNECTBLOCK", 'B', &FConnectBlock),
        FieldBool("CLOCK", 'L', &FClock),
    };
    RegisterFields(rows);
}

TPars::~TPars() {
    // std::erase removes every match, so repeated links go too; otherwise the far ends would keep
    // pointers to a freed parameter.
    for (TPars* source : FSources) std::erase(source->FTargets, this);
    for (TPars* target : FTargets) std::erase(target->FSources, this);
}

TAlgoBlock* TPars::GetBlock() const {
    return static_cast<TAlgoBlock*>(GetParent());
}

void TPars::BindDeclaration(const TLibraryPar& declaration) {
    FDirection = declaration.Direction();
    FType = declaration.Type();
    FTake = declaration.IsTake();
    FRet = declaration.IsRet();
    if (IsOutput()) {
        if (declaration.IsRetain())
            FClass = TMemoryClass::R;
        else if (FClock)
            FClass = TMemoryClass::L;
        else
            FClass = TMemoryClass::O;
    }
    // Must follow the assignment of FType, which decides how the text is read.
    ParseValue();
}

void TPars::ParseValue() {
    FHasValue = false;
    FValueWord = 0;
    if (!FValue.HasValue()) return;
    std::optional<int32_t> word;
    switch (FType) {
        case TLibParType::BOOL:
        case TLibParType::BOOLARR:
            // Any text but the four below leaves word empty, so the parameter counts as having no
            // value.
            UpperCaseInPlace(FValue);
            if (IsOneOf(FValue.View(), {"TRUE", "1"}))
                word = 1;
            else if (IsOneOf(FValue.View(), {"FALSE", "0"}))
                word = 0;
            break;
        case TLibParType::INT:
        case TLibParType::INTARR:
            word = LeadingInt(FValue.Get());
            break;
        case TLibParType::FLOAT:
        case TLibParType::FLOATARR:
            // In the C locale strtof stops at a comma and would read "1,5" as 1; with the point it
            // gives 1.5, stored as the bits 0x3FC00000.
            ReplaceChar(FValue.Data(), ',', '.');
            if (auto value = LeadingFloat(FValue.Get())) {
                int32_t bits;
                std::memcpy(&bits, &*value, sizeof bits);
                word = bits;
            }
            break;
        case TLibParType::TIME:
        case TLibParType::TIMEARR:
        case TLibParType::DATE:
        case TLibParType::DATEARR:
            word = LeadingHex(FValue.Get());
            break;
        // The zero word only makes HasValue true; the text itself stays in FValue.
        case TLibParType::STRING:
            word = 0;
            break;
        case TLibParType::PWM:
        case TLibParType::PWM2:
            break;
    }
    if (!word) return;
    FHasValue = true;
    FValueWord = *word;
}

float TPars::GetFloatValue() const {
    float value;
    std::memcpy(&value, &FValueWord, sizeof value);
    return value;
}

std::optional<int32_t> TPars::Address() const {
    if (FAddress) return FAddress;
    // Reads the source's own address, not its Address(), so a chain of unplaced parameters is
    // followed one step only.
    if (!FClass && !FSources.empty()) return FSources.front()->FAddress;
    return std::nullopt;
}

void TPars::LinkFrom(TPars* source) {
    FSources.push_back(source);
    source->FTargets.push_back(this);
    source->FUnusedOutput = false;
}

void TPars::DropLinks() {
    FSources.clear();
    FTargets.clear();
}

bool TPars::WriteReference(std::ostream& out) const {
    // A channel takes precedence: a parameter that also has a class and an index is still written
    // by name.
    if (FIOIndex) {
        out << FName.View() << '(' << *FIOIndex << ')';
        return true;
    }
    // Only a placed variable has an array element to name.
    if ((FTake || FRet) && FClass && FIndex >= 0 && TypeInfo(FType).ArrayName) {
        out << TypeInfo(FType).ArrayName << ClassLetter(*FClass) << '[' << FIndex << ']';
        return true;
    }
    return false;
}
