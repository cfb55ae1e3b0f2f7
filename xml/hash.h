// A name/value table stored as ITEM entries with NAME and VALUE, searched in
// order (the first matching entry wins).
#pragma once

#include "xml/xmlparent.h"

class THashItem : public TXMLParent {
  public:
    static THashItem* Create() { return Make<THashItem>(); }
    static void Free(THashItem* item) { delete item; }
    void DefineFields() override;

    // Equal by CompareWithCase; an item without name equals only a missing
    // text, and a missing text equals no named item.
    bool NameEquals(const char* text, bool caseSensitive) const;
    const char* GetName() const { return FName.Get(); }
    const char* GetValue() const { return FValue.Get(); }

    TOwnedString FName;
    TOwnedString FValue;
};

class THash : public TXMLParent {
  public:
    static THash* Create() { return Make<THash>(); }
    static void Free(THash* hash) { delete hash; }
    void DefineFields() override;

    // The value of the first item named text; nullptr when none matches or
    // that item has no value. The pointer lives as long as the table.
    const char* Lookup(const char* text) const;
    // THashItem items.
    TPtrList& GetItems() { return FItems; }
    const TPtrList& GetItems() const { return FItems; }
    // Not stored; tables read from files start case-sensitive.
    void SetCaseSensitive(bool caseSensitive) { FCaseSensitive = caseSensitive; }
    bool GetCaseSensitive() const { return FCaseSensitive; }

    TPtrList FItems;
    bool FCaseSensitive = true;
};
