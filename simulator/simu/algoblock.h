// The simulator's view of a project: blocks with identities, names,
// parameter values and watch lists. The project is read once from the
// simulation export, and a tree of the same form from the engine after every
// step. These classes share their names with the editor's and the
// translator's, hence their own namespace.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "xml/xmlparent.h"

namespace simu {

class TPars;
class TParList;
class TListItem;

// The identity of a block or parameter element read without ID: no export
// writes it and a watch item's default (-1) differs from it, so nothing can
// find such an element by identity.
constexpr int32_t kNoIdentity = std::numeric_limits<int32_t>::min();

class TAlgoBlock : public TXMLParent {
  public:
    static TAlgoBlock* Create() { return Make<TAlgoBlock>(); }
    static void Free(TAlgoBlock* block) { delete block; }
    void DefineFields() override;

    int32_t GetId() const { return FID; }
    // nullptr when absent.
    const char* GetName() const { return FName.Get(); }
    // TAlgoBlock, TPars and TParList items, in document order.
    const TPtrList& GetBlocks() const { return FBlocks; }
    const TPtrList& GetPars() const { return FPars; }
    const TPtrList& GetLists() const { return FLists; }

    // This block when its ID matches, else the first match in each child's
    // subtree in order; nullptr when none (always for kNoIdentity).
    TAlgoBlock* FindById(int32_t id);
    // The first parameter with that ID; nullptr when none.
    TPars* FindPar(int32_t id) const;
    // The items of the first list; nullptr when the block has no list.
    const TPtrList* GetWatchItems() const;
    // The first item of the first list named exactly so; nullptr when none.
    TListItem* FindWatchItem(const char* name) const;
    // Appends (not owned) every block of the subtree that has a list, each
    // before its children.
    void CollectWatchGroups(TPtrList& groups);

    // Why the read of the document rooted here was refused: the first list
    // or item a validator refused; empty when none spoke.
    const std::string& GetRefusal() const { return FRefusal; }

  private:
    friend bool RefuseRead(TXMLParent* object, std::string reason);
    int32_t FID = kNoIdentity;
    TOwnedString FName;
    TPtrList FBlocks;
    TPtrList FPars;
    TPtrList FLists;
    std::string FRefusal;
};

// Records reason with the root block above object (the first reason counts)
// and returns false, so a validator can `return RefuseRead(this, ...)`.
bool RefuseRead(TXMLParent* object, std::string reason);

}  // namespace simu
