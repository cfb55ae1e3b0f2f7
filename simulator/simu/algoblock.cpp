/*
 * Tells the XML reader which elements and attributes fill a block, then answers searches over the
 * resulting tree. Searches by block ID and the collecting of watch groups go down through the
 * child blocks, while parameter and watch item searches stay within one block. Validators report a
 * refusal from anywhere in the tree, and it is kept at the root.
 */
#include "simulator/simu/algoblock.h"

#include <cstring>

#include "simulator/simu/parlist.h"
#include "simulator/simu/pars.h"

namespace simu {

void TAlgoBlock::DefineFields() {
    const TXMLFieldDesc fields[] = {
        FieldInt("ID", 'I', &FID),
        FieldString("NAME", 'N', &FName),
        FieldObjectList<TAlgoBlock>("ALGOBLOCK", 'A', &FBlocks),
        FieldObjectList<TPars>("PARAMETER", 'P', &FPars),
        FieldObjectList<TParList>("LIST", 'L', &FLists),
    };
    RegisterFields(fields);
}

TAlgoBlock* TAlgoBlock::FindById(int32_t id) {
    // Elements read without an ID hold this very value, so without the check the search would
    // return the first of them.
    if (id == kNoIdentity) return nullptr;
    if (FID == id) return this;
    for (TListNode* node = FBlocks.GetFirst(); node; node = node->GetNext())
        if (TAlgoBlock* found = ObjectOf<TAlgoBlock>(node)->FindById(id)) return found;
    return nullptr;
}

TPars* TAlgoBlock::FindPar(int32_t id) const {
    if (id == kNoIdentity) return nullptr;
    for (TListNode* node = FPars.GetFirst(); node; node = node->GetNext()) {
        TPars* par = ObjectOf<TPars>(node);
        if (par->GetId() == id) return par;
    }
    return nullptr;
}

const TPtrList* TAlgoBlock::GetWatchItems() const {
    TParList* list = ObjectOf<TParList>(FLists.GetFirst());
    return list ? &list->GetItems() : nullptr;
}

TListItem* TAlgoBlock::FindWatchItem(const char* name) const {
    const TPtrList* items = GetWatchItems();
    if (!items || !name) return nullptr;
    for (TListNode* node = items->GetFirst(); node; node = node->GetNext()) {
        TListItem* item = ObjectOf<TListItem>(node);
        // An item without a name is skipped, since strcmp must not get a null pointer.
        if (item->GetName() && std::strcmp(item->GetName(), name) == 0) return item;
    }
    return nullptr;
}

void TAlgoBlock::CollectWatchGroups(TPtrList& groups) {
    if (FLists.GetCount() > 0) groups.Add(this);
    for (TListNode* node = FBlocks.GetFirst(); node; node = node->GetNext())
        ObjectOf<TAlgoBlock>(node)->CollectWatchGroups(groups);
}

bool RefuseRead(TXMLParent* object, std::string reason) {
    TXMLParent* top = object;
    while (top && top->GetParent()) top = top->GetParent();
    // The cast gives null for a null object or a root of another type; the reason is then lost,
    // but the result is still false.
    if (auto* root = dynamic_cast<TAlgoBlock*>(top); root && root->FRefusal.empty())
        root->FRefusal = std::move(reason);
    return false;
}

}  // namespace simu
