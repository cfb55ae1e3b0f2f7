// The block's arrays, terminals and parameter lists as the block's dialogs
// change them.
#include "model/algoblock.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"

// Puts a new parameter into this block first and then lists it in the array, so the block owns a
// parameter that the array refers to. The name is set after CopyFrom so that nothing the copy
// brings can replace it.
TPars* TAlgoBlock::AddArrayElement(TMyList* array) {
    if (!array) return nullptr;
    TPars* element = AddPar(nullptr, 0);
    element->CopyFrom(*array);
    element->SetParameterName(array->NextElementName());
    array->AddItem(element);
    return element;
}

// A null element means the last one in the array.
bool TAlgoBlock::RemoveArrayElement(TMyList* array, TPars* element) {
    if (!array) return false;
    if (!element) {
        if (array->GetParams().empty()) return false;
        element = array->GetParams().back();
    }
    // The array has to let go first: an element it does not hold stops the method here, and the
    // parameter is left undeleted.
    if (!array->RemoveItem(element)) return false;
    DeletePar(element);
    return true;
}

TMyList* TAlgoBlock::FindArrayOfPar(const TPars* par) const {
    if (!par) return nullptr;
    for (TMyList* array = FParArrays; array; array = ChainNext(array))
        if (array->IndexOf(par) >= 0) return array;
    return nullptr;
}

// The terminal knows its array by name, not by pointer, so the first array with an equal name is
// returned.
TMyList* TAlgoBlock::FindArrayOfTerminal(const TTerminal* terminal) const {
    if (!terminal) return nullptr;
    for (TMyList* array = FParArrays; array; array = ChainNext(array))
        if (array->GetParameterName() == terminal->GetArrName()) return array;
    return nullptr;
}

TTerminal* TAlgoBlock::FindTerminalOfPar(const TPars* par) const {
    if (!par) return nullptr;
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal))
        if (terminal->GetParameter() == par) return terminal;
    return nullptr;
}

// The parameter must have no connection and no terminal yet, and must belong to an array. A
// terminal then counts as free when it is bound to nothing and carries that array's name.
bool TAlgoBlock::HasFreeTerminalFor(const TPars* par) const {
    if (!par || !FTerminals || IsParConnected(par) || FindTerminalOfPar(par)) return false;
    const TMyList* array = FindArrayOfPar(par);
    if (!array) return false;
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal))
        if (!terminal->GetParameter() && terminal->GetArrName() == array->GetParameterName())
            return true;
    return false;
}

// Goes through the whole chain without stopping at the first match, so no terminal keeps pointing
// at the parameter.
void TAlgoBlock::UnbindTerminals(const TPars* par) {
    if (!par) return;
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal))
        if (terminal->GetParameter() == par) terminal->SetParameter(nullptr);
}

// Passing the list being renamed as ignored keeps it from clashing with itself.
bool TAlgoBlock::HasParList(std::string_view name, const TParList* ignored) const {
    for (const TParList* list = FParLists; list; list = ChainNext(list))
        if (list != ignored && list->GetListName() == name) return true;
    return false;
}

// Covers this block's parameters and then those of the blocks nested in it, at any depth.
void TAlgoBlock::RenameEditedListRefs(std::string_view oldName, std::string_view newName) {
    for (TPars* par = FPars; par; par = ChainNext(par)) par->RenameEditedListName(oldName, newName);
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        child->RenameEditedListRefs(oldName, newName);
}

void TAlgoBlock::SyncEditedListNames(bool apply) {
    for (TPars* par = FPars; par; par = ChainNext(par)) par->SyncEditedListName(apply);
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        child->SyncEditedListNames(apply);
}
