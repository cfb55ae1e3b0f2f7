/*
 * Maps the stored NAME and VALUE fields to members and finds a value by walking the items in
 * order, so a lookup's cost grows with the table.
 */
#include "xml/hash.h"

void THashItem::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),
        FieldString("VALUE", 'V', &FValue),
    };
    RegisterFields(rows);
}

bool THashItem::NameEquals(const char* text, bool caseSensitive) const {
    // Settles the cases with a side missing; the comparison below needs both.
    if (!FName.HasValue() || !text) return !FName.HasValue() && !text;
    return CompareWithCase(FName.Get(), text, caseSensitive) == 0;
}

void THash::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<THashItem>("ITEM", 'T', &FItems),
    };
    RegisterFields(rows);
}

const char* THash::Lookup(const char* text) const {
    for (TListNode* node = FItems.GetNode(0); node; node = node->GetNext()) {
        const auto* item = ObjectOf<THashItem>(node);
        if (item->NameEquals(text, FCaseSensitive)) return item->GetValue();
    }
    return nullptr;
}
