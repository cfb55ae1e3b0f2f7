/*
 * Holds one constant row of names, sizes and codes per value type, and answers questions about
 * types and memory classes. Lookups by type use the enumerator's number as the row index, while
 * lookups by keyword search the rows. The order of the rows, of the enumerators and of the class
 * letters must therefore stay in step.
 */
#include "translator/partype.h"

#include <array>

namespace {

using T = TLibParType;

// Columns: type, keyword, size, C type, variable array, count, cell array,
// cell count, pointer, blank, base index, modem code, one-byte.
constexpr std::array<TParTypeInfo, 13> kTypes = {{
    {T::BOOL, "BOOL", 1, "unsigned char", "BOOLARR", "BOOLCOUNT", "BOOLCELLS", "BCELLCOUNT",
     "BBOOLPTR", "BBOOLBLANK", 0, 0, true},
    {T::INT, "INT", 2, "int", "INTARR", "INTCOUNT", "INTCELLS", "ICELLCOUNT", "IINTPTR",
     "IINTBLANK", 1, 2, false},
    {T::FLOAT, "FLOAT", 4, "float", "FLOATARR", "FLOATCOUNT", "FLOATCELLS", "FCELLCOUNT",
     "FFLOATPTR", "FFLOATBLANK", 2, 4, false},
    {T::TIME, "TIME", 2, "unsigned int", "TIMEARR", "TIMECOUNT", "TIMECELLS", "TCELLCOUNT",
     "IINTPTR", "IINTBLANK", 3, 8, false},
    {T::DATE, "DATE", 2, "unsigned int", "DATEARR", "DATECOUNT", "DATECELLS", "DCELLCOUNT",
     "IINTPTR", "IINTBLANK", 4, 8, false},
    {T::PWM, "PWM", 1, "unsigned char", "PWMARR", "PWMCOUNT", "PWMCELLS", "PCELLCOUNT", "BBOOLPTR",
     "BBOOLBLANK", 0, 0, true},
    {T::PWM2, "PWM2", 1, "unsigned char", "PWM2ARR", "PWM2COUNT", "PWM2CELLS", "P2CELLCOUNT",
     "BBOOLPTR", "BBOOLBLANK", 0, 0, true},
    {T::BOOLARR, "BOOLARR", 1, "unsigned char", "BOOLARRA", "BOOLCOUNTA", "BOOLCELLS", "BCELLCOUNT",
     "BBOOLPTR", "BBOOLBLANK", 0, 0, true},
    {T::INTARR, "INTARR", 2, "int", "INTARRA", "INTCOUNTA", "INTCELLS", "ICELLCOUNT", "IINTPTR",
     "IINTBLANK", 1, 2, false},
    {T::FLOATARR, "FLOATARR", 4, "float", "FLOATARRA", "FLOATCOUNTA", "FLOATCELLS", "FCELLCOUNT",
     "FFLOATPTR", "FFLOATBLANK", 2, 4, false},
    {T::TIMEARR, "TIMEARR", 2, "unsigned int", "TIMEARRA", "TIMECOUNTA", "TIMECELLS", "TCELLCOUNT",
     "IINTPTR", "IINTBLANK", 3, 8, false},
    {T::DATEARR, "DATEARR", 2, "unsigned int", "DATEARRA", "DATECOUNTA", "DATECELLS", "DCELLCOUNT",
     "IINTPTR", "IINTBLANK", 4, 8, false},
    {T::STRING, "STRING", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "FFLOATBLANK",
     -1, 8, false},
}};

}  // namespace

const TParTypeInfo& TypeInfo(TLibParType type) {
    auto index = static_cast<int>(type);
    // Rows 0 to 11 must stand in the order of the enumerators. STRING is number 14 but sits in row
    // 12, so it is reached through the fallback below, as is any number outside 0 to 11.
    if (index >= 0 && index < kVariableTypeCount) return kTypes[static_cast<std::size_t>(index)];
    return kTypes.back();
}

std::optional<TLibParType> TypeFromKeyword(std::string_view keyword) {
    for (const auto& row : kTypes)
        if (keyword == row.Keyword) return row.Type;
    return std::nullopt;
}

bool IsArrayType(TLibParType type) {
    auto index = static_cast<int>(type);
    // Relies on the array types having consecutive numbers, from BOOLARR at 7 to DATEARR at 11.
    return index >= static_cast<int>(T::BOOLARR) && index <= static_cast<int>(T::DATEARR);
}

char ClassLetter(TMemoryClass cls) {
    // The letters follow the enumerator numbers, so O, number 2, picks the third one. A new class
    // needs its letter at the matching place.
    return "SAOPNLR"[static_cast<int>(cls)];
}

TMemoryArea ClassArea(TMemoryClass cls) {
    switch (cls) {
        case TMemoryClass::P:
        case TMemoryClass::R:
            return TMemoryArea::Saved;
        case TMemoryClass::L:
            return TMemoryArea::Clock;
        // S, A, O and N end here, and so would a newly added class without a case of its own.
        default:
            return TMemoryArea::Temporary;
    }
}
