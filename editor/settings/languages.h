// The language list (config-lang.xml): one entry per language with the file
// names of the editor's and the simulator's translations and which one is in
// use.
#pragma once

#include "xml/xmlparent.h"

class TLang : public TXMLParent {
  public:
    static TLang* Create() { return Make<TLang>(); }
    static void Free(TLang* lang) { delete lang; }
    void DefineFields() override;

    // nullptr when the member has no value.
    const char* GetName() const { return FName.Get(); }
    // Relative to the installed data folder.
    const char* GetLocation() const { return FLocation.Get(); }
    const char* GetSimu() const { return FSimu.Get(); }
    bool IsActive() const { return FActive; }

  private:
    friend class TLanguages;
    TOwnedString FName;
    TOwnedString FLocation;
    TOwnedString FSimu;
    bool FActive = false;
};

class TLanguages : public TXMLParent {
  public:
    static TLanguages* Create() { return Make<TLanguages>(); }
    static void Free(TLanguages* languages) { delete languages; }
    void DefineFields() override;
    // The first entry marked active becomes the active language; false (the
    // read fails) when none is.
    bool Validate() override;

    // Marks lang, an entry of this list, as the only active one.
    void SetActive(TLang* lang);
    TLang* GetActive() const { return FActive; }
    const TPtrList& GetItems() const { return FItems; }
    int32_t GetCount() const { return FItems.GetCount(); }
    TLang* GetItem(int32_t index) const { return ObjectAt<TLang>(FItems, index); }

  private:
    TPtrList FItems;
    TLang* FActive = nullptr;
};
