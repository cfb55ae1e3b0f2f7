/*
 * Keeps a device's terminals in a chain, reads and writes their names as description text, and
 * binds a terminal to a parameter. A binding is set directly or found later from the loaded
 * parameter name; both ways go through SetParameter, which refuses parameters with links.
 */
#include "model/terminal.h"

#include "model/lexer.h"
#include "model/pars.h"
#include "model/valuetext.h"

TTerminal* TTerminal::AppendToChain(TTerminal* head) {
    if (!head) return nullptr;
    auto* terminal = new TTerminal;
    ChainAppendTo(terminal, head);
    return terminal;
}

bool TTerminal::DeleteFromChain(TTerminal*& head) {
    return ChainRemove(this, head);
}

// The parameter binding and the loaded name are not taken over here.
void TTerminal::CopyFrom(const TTerminal& source) {
    FTermName = source.FTermName;
    FArrName = source.FArrName;
    TOneDirect::CopyFrom(source);
}

bool TTerminal::SetParameter(TPars* parameter) {
    // nullptr passes this test, so it unbinds and returns true.
    if (parameter && parameter->GetLinks().GetCount() > 0) {
        FParameter = nullptr;
        return false;
    }
    FParameter = parameter;
    return true;
}

void TTerminal::ResolveParameter(TPars* pars) {
    if (FLoadedParName.empty()) return;
    for (TPars* par = pars; par; par = ChainNext(par)) {
        if (par->GetParameterName() == FLoadedParName) {
            // The first match ends the search even when SetParameter refuses it and so unbinds the
            // terminal.
            SetParameter(par);
            return;
        }
    }
}

// Counts the terminals of the same array in front of this one: for arrays A, B, A the third gets
// 1.
int32_t TTerminal::IndexInArray(const TTerminal* terminals) const {
    int32_t index = 0;
    for (const TTerminal* terminal = terminals; terminal && terminal != this;
         terminal = ChainNext(terminal))
        if (terminal->FArrName == FArrName) ++index;
    return index;
}

bool TTerminal::ReadDescription(TMembuf& buf) {
    const std::string name = Keyword("NAME"), array = Keyword("ARRAY");
    return ReadBlockRecords(buf, [&](const std::string& key) {
        if (key == name) return ReadTextValue(buf, FTermName);
        if (key == array) return ReadTextValue(buf, FArrName);
        return SkipUnknownValue(buf);
    });
}

void TTerminal::WriteDescription(std::ostream& out, int32_t index) const {
    out << Keyword("TERMINAL") << " = " << index << "{\n";
    WriteKeyValue(Keyword("NAME"), FTermName, out, true);
    WriteKeyValue(Keyword("ARRAY"), FArrName, out, true);
    out << "}\n";
}
