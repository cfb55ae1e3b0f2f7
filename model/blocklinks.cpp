// Links and property references of a block's diagram.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/algoblock.h"
#include "model/blockprop.h"
#include "model/link.h"
#include "model/pars.h"

namespace {

TLink* LinkOf(const TListNode* node) {
    return static_cast<TLink*>(node->GetItem());
}

// Calls visit(end) for every end of the diagram in order: children in
// order, their parameters in order, the ends in list order.
template <class Visit>
void ForEachLink(const TAlgoBlock& block, Visit&& visit) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            for (TListNode* node = par->GetLinks().GetFirst(); node; node = node->GetNext())
                visit(LinkOf(node));
}

}  // namespace

void TAlgoBlock::DetachAllLinks() {
    for (TPars* par = GetPars(); par; par = ChainNext(par)) par->DetachLinks();
}

void TAlgoBlock::ClearParLinks() {
    for (TPars* par = GetPars(); par; par = ChainNext(par)) par->GetLinks().Clear();
}

void TAlgoBlock::ClearLinkMarks() {
    ForEachLink(*this, [](TLink* link) { link->SetMark(false); });
}

TLink* TAlgoBlock::FindLinkByID(int32_t id) const {
    for (TAlgoBlock* child = GetItems(); child; child = ChainNext(child))
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            if (TLink* link = par->FindLinkByID(id)) return link;
    return nullptr;
}

void TAlgoBlock::MakeUniqueLinkId(int32_t& id) const {
    std::unordered_set<int32_t> taken;
    ForEachLink(*this, [&taken](TLink* link) { taken.insert(link->GetID()); });
    for (const TKeptChild& kept : FKeptChildren)
        taken.insert(kept.LinkIDs.begin(), kept.LinkIDs.end());
    auto value = static_cast<uint32_t>(id);
    while (taken.count(static_cast<int32_t>(value))) ++value;
    id = static_cast<int32_t>(value);
}

bool TAlgoBlock::IsLinkNumberFree(int32_t number) const {
    bool free = true;
    ForEachLink(*this, [&free, number](TLink* link) { free = free && link->GetNumber() != number; });
    return free;
}

int32_t TAlgoBlock::NextFreeLinkNumber() const {
    std::unordered_set<int32_t> taken;
    ForEachLink(*this, [&taken](TLink* link) { taken.insert(link->GetNumber()); });
    int32_t number = 1;
    while (taken.count(number)) ++number;
    return number;
}

void TAlgoBlock::ResolveLinks() {
    std::unordered_map<int32_t, TLink*> byID;
    ForEachLink(*this, [&byID](TLink* link) { byID.emplace(link->GetID(), link); });
    auto find = [&byID](int32_t id) -> TLink* {
        auto at = byID.find(id);
        return at == byID.end() ? nullptr : at->second;
    };
    // Pairing only ends that name each other keeps it symmetric: an end
    // that a duplicate identity would have given a taken partner is dropped
    // instead of sharing it.
    std::vector<TLink*> dropped;
    ForEachLink(*this, [&](TLink* link) {
        TLink* partner = find(link->GetPartnerID());
        if (partner && partner != link && partner->GetOwner() != link->GetOwner() &&
            find(partner->GetPartnerID()) == link)
            link->Attach(nullptr, partner);
        else if (partner || !IsKeptLinkID(link->GetPartnerID()))
            dropped.push_back(link);
    });
    for (TLink* link : dropped) link->GetOwner()->GetLinks().Remove(link);
}

TBlockProp* TAlgoBlock::AddParProp(TPars* parameter) {
    auto* property = new TBlockProp(this, parameter);
    FProps.Add(property, &TBlockProp::Free);
    return property;
}

TBlockProp* TAlgoBlock::AddPropRef(TBlockProp* property) {
    auto* reference = new TBlockProp(this, property);
    FProps.Add(reference, &TBlockProp::Free);
    return reference;
}

void TAlgoBlock::RemoveProp(TBlockProp* property) {
    if (!property || FProps.IndexOf(property) < 0) return;
    if (TAlgoBlock* owner = GetOwnerBlock()) owner->RemovePropOfProp(property);
    FProps.Remove(property);
}

TBlockProp* TAlgoBlock::FindPropByParameter(const TPars* parameter) const {
    if (!parameter) return nullptr;
    for (TListNode* node = FProps.GetFirst(); node; node = node->GetNext()) {
        auto* property = static_cast<TBlockProp*>(node->GetItem());
        if (property->ResolveParameter(true) == parameter) return property;
    }
    return nullptr;
}

TBlockProp* TAlgoBlock::FindPropByProp(const TBlockProp* property) const {
    if (!property) return nullptr;
    for (TListNode* node = FProps.GetFirst(); node; node = node->GetNext()) {
        auto* reference = static_cast<TBlockProp*>(node->GetItem());
        if (reference->GetPropertyRef() == property) return reference;
    }
    return nullptr;
}

TBlockProp* TAlgoBlock::FindPropByName(std::string_view name) const {
    for (TListNode* node = FProps.GetFirst(); node; node = node->GetNext()) {
        auto* property = static_cast<TBlockProp*>(node->GetItem());
        if (property->GetName() == name) return property;
    }
    return nullptr;
}

// Every reference goes, not only the first: a damaged or hand-made file can
// hold two to one target, and the one left would point at freed memory.
void TAlgoBlock::RemovePropOfParameter(const TPars* parameter) {
    while (TBlockProp* property = FindPropByParameter(parameter)) RemoveProp(property);
}

void TAlgoBlock::RemovePropOfProp(const TBlockProp* property) {
    while (TBlockProp* reference = FindPropByProp(property)) RemoveProp(reference);
}

void TAlgoBlock::ResolveProps() {
    TPIDIndex<TAlgoBlock> children(GetItems());
    std::unordered_map<const TAlgoBlock*, TPIDIndex<TPars>> parsOf;
    std::vector<TBlockProp*> dropped;
    for (TListNode* node = FProps.GetFirst(); node; node = node->GetNext()) {
        auto* property = static_cast<TBlockProp*>(node->GetItem());
        bool bound = false;
        TAlgoBlock* child = property->GetLoadedBlockID() >= 0
                                ? children.Find(property->GetLoadedBlockID())
                                : nullptr;
        // A container is named by one of its properties; a reference to one
        // of its own pins, which the properties dialog makes when the
        // container has no property for the pin, is stored without a name
        // and by the pin's PID like a plain child's.
        if (child && child->GetContainer() && !property->GetLoadedPropName().empty()) {
            if (TBlockProp* target = child->FindPropByName(property->GetLoadedPropName())) {
                property->SetPropertyRef(target);
                bound = true;
            }
        } else if (child && property->GetLoadedParID() >= 0) {
            auto at = parsOf.try_emplace(child, child->GetPars()).first;
            if (TPars* target = at->second.Find(property->GetLoadedParID())) {
                property->SetParameterRef(target);
                bound = true;
            }
        }
        if (!bound) dropped.push_back(property);
    }
    for (TBlockProp* property : dropped) FProps.Remove(property);
}
