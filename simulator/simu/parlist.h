#pragma once

#include "simulator/simu/listitem.h"
#include "xml/xmlparent.h"

namespace simu {

// The name every watch list carries in a simulation export.
inline constexpr const char* kWatchListName = "__WATCH";

// A watch list of a block; the simulator reads no other list.
class TParList : public TXMLParent {
  public:
    static TParList* Create() { return Make<TParList>(); }
    static void Free(TParList* list) { delete list; }
    void DefineFields() override;
    // Refuses a list not named "__WATCH" exactly, naming it in the read's
    // refusal.
    bool Validate() override;

    // nullptr when absent.
    const char* GetName() const { return FName.Get(); }
    // TListItem items, in document order.
    const TPtrList& GetItems() const { return FItems; }

  private:
    TOwnedString FName;
    TPtrList FItems;
};

}  // namespace simu
