/*
 * Binds the attributes of a watch item to its members and checks them. Validate turns the TYPE and
 * IO texts into FTypeCode and FIsOutput, which the rest of the simulator asks instead of the
 * texts. An item without TYPE stays a FLOAT, and one without IO stays an input.
 */
#include "simulator/simu/listitem.h"

#include <cstring>
#include <string>

#include "simulator/simu/algoblock.h"
#include "xml/codepage.h"

namespace simu {

namespace {

// In the order of the TParType codes: Validate casts the index found here to the type.
constexpr const char* kTypeNames[] = {"BOOL", "INT", "FLOAT", "TIME", "DATE"};

// An absent text is quoted as "", since a null pointer must not be appended to a std::string.
std::string Quoted(const char* text) {
    return std::string("\"") + (text ? text : "") + "\"";
}

}  // namespace

void TListItem::DefineFields() {
    const TXMLFieldDesc fields[] = {
        FieldString("NAME", 'N', &FName),
        FieldInt("PARID", 'P', &FParId),
        FieldInt("BLOCKID", 'B', &FBlockId),
        FieldString("UNITS", 'U', &FUnits),
        FieldInt("DOT", 'D', &FDot),
        FieldString("TYPE", 't', &FType),
        FieldString("IO", 'i', &FIO),
    };
    RegisterFields(fields);
}

bool TListItem::Validate() {
    if (FType.HasValue()) {
        // The stored text itself changes, so a refusal below quotes the type in upper case.
        UpperCase(FType.Data());
        // "INT" stops at 1, which is ptInt; reaching 5 means that no name matched.
        int32_t code = 0;
        while (code < 5 && std::strcmp(FType.Get(), kTypeNames[code]) != 0) ++code;
        if (code == 5)
            return RefuseRead(this, "watch item " + Quoted(FName.Get()) + ": type " +
                                        Quoted(FType.Get()) +
                                        " is not BOOL, INT, FLOAT, TIME or DATE");
        FTypeCode = static_cast<TParType>(code);
    }
    if (FIO.HasValue()) {
        UpperCase(FIO.Data());
        if (std::strcmp(FIO.Get(), "INPUT") == 0)
            FIsOutput = false;
        else if (std::strcmp(FIO.Get(), "OUTPUT") == 0)
            FIsOutput = true;
        else
            return RefuseRead(this, "watch item " + Quoted(FName.Get()) + ": direction " +
                                        Quoted(FIO.Get()) + " is not INPUT or OUTPUT");
    }
    // The decimals go into a number format: a negative count must not turn
    // into a huge one, nor a large one into a text without end.
    if (FDot < 0) FDot = 0;
    // TPars::FormatValue uses this count as its precision and prints into a buffer of fixed size,
    // so the upper bound matters there too.
    if (FDot > kMaxDot) FDot = kMaxDot;
    return true;
}

bool TListItem::IsTrueText(const char* text) {
    return text && (std::strcmp(text, "TRUE") == 0 || std::strcmp(text, "1") == 0);
}

}  // namespace simu
