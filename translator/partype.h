#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Value types of library declarations and of the parameters bound to them.
// The numbers are stored in tables and must not change.
enum class TLibParType : int {
    BOOL = 0,
    INT = 1,
    FLOAT = 2,
    TIME = 3,
    DATE = 4,
    PWM = 5,
    PWM2 = 6,
    BOOLARR = 7,
    INTARR = 8,
    FLOATARR = 9,
    TIMEARR = 10,
    DATEARR = 11,
    STRING = 14,
};

// Types 0..11 have arrays of variables; STRING has none.
constexpr int kVariableTypeCount = 12;

// What the generated program and the tables need to know of one type.
// Text members are null where the type has no such name.
struct TParTypeInfo {
    TLibParType Type;
    const char* Keyword;
    int Size;
    const char* CType;
    const char* ArrayName;
    const char* CountName;
    const char* CellArrayName;
    const char* CellCountName;
    const char* PointerName;
    const char* BlankName;
    int BaseIndex;  // -1 for STRING
    int ModemCode;
    bool OneByte;
};

// The row of a type; every enumerator has one.
const TParTypeInfo& TypeInfo(TLibParType type);

// The type named by an upper-case keyword; nothing for an unknown one.
std::optional<TLibParType> TypeFromKeyword(std::string_view keyword);

// Types 7..11: a declaration of one of them gathers every parameter of its
// name into one byte buffer.
bool IsArrayType(TLibParType type);

inline int TypeSize(TLibParType type) {
    return TypeInfo(type).Size;
}

// Parameter direction as declared by the library.
enum class TIODirection : int { INPUT = 0, OUTPUT = 1 };

// Memory classes in the order their arrays are laid out.
enum class TMemoryClass : int { S = 0, A = 1, O = 2, P = 3, N = 4, L = 5, R = 6 };
constexpr int kMemoryClassCount = 7;

// Which counter hands out addresses to a class.
enum class TMemoryArea : int { Temporary, Saved, Clock };

char ClassLetter(TMemoryClass cls);
TMemoryArea ClassArea(TMemoryClass cls);
