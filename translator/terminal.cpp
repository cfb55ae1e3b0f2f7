/*
 * Maps the fields of a TERMINAL and, once they are read, derives its kind from LIBNAME.
 */
#include "translator/terminal.h"

#include <string>

#include "translator/algoblock.h"
#include "translator/keywords.h"
#include "translator/readreport.h"

void TTerminal::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("LIBNAME", 'L', &FLibName),
        FieldInt("INDEX", 'D', &FIndex),
        FieldString("NAME", 'N', &FName),
        FieldInt("PARID", 'P', &FParID),
    };
    RegisterFields(rows);
}

bool TTerminal::Validate() {
    if (!FLibName.HasValue()) return RefuseRead("TERMINAL without LIBNAME");
    // Changes the stored text, so "di" is accepted and GetLibName then returns "DI"; the view is
    // taken after that.
    UpperCaseInPlace(FLibName);
    auto name = FLibName.View();
    if (name == "DI")
        FKind = TTerminalKind::DI;
    else if (name == "DO")
        FKind = TTerminalKind::DO;
    else if (name == "AI")
        FKind = TTerminalKind::AI;
    else if (name == "AO")
        FKind = TTerminalKind::AO;
    else
        return RefuseRead(FieldText("TERMINAL LIBNAME", FLibName) + " is not DI, DO, AI or AO");
    // -1 is the field's initial value, so an INDEX written as -1 also counts as missing.
    if (FIndex == -1) return RefuseRead("TERMINAL " + std::string(name) + " without INDEX");
    return true;
}

// The cast is unchecked: a terminal's parent has to be a TAlgoBlock.
TAlgoBlock* TTerminal::GetBlock() const {
    return static_cast<TAlgoBlock*>(GetParent());
}
