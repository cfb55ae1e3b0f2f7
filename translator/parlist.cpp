/*
 * Describes the fields of a block's lists and their entries, and finds the address an entry shows,
 * which depends on the parameter bound to it and on any cell placed for it.
 */
#include "translator/parlist.h"

#include "translator/algoblock.h"
#include "translator/params.h"

void TListItem::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),    FieldInt("PARID", 'P', &FParID),
        FieldInt("BLOCKID", 'B', &FBlockID), FieldString("UNITS", 'U', &FUnits),
        FieldInt("DOT", 'D', &FDot),
    };
    RegisterFields(rows);
}

TParList* TListItem::GetList() const {
    return static_cast<TParList*>(GetParent());
}

std::optional<int32_t> TListItem::Address() const {
    // The cell wins even when the parameter has an address of its own.
    if (FCellAddress) return FCellAddress;
    return FPar ? FPar->Address() : std::nullopt;
}

void TParList::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),
        FItems.Field("ITEM", 'T'),
    };
    RegisterFields(rows);
}

bool TParList::Validate() {
    FItems.Adopt();
    return true;
}

TAlgoBlock* TParList::GetBlock() const {
    return static_cast<TAlgoBlock*>(GetParent());
}
