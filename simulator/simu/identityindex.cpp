/*
 * Two hash tables lead from a block and parameter identity to the parameter object. Build empties
 * both and walks the block tree once in pre-order; Add enters each block's identity in one table
 * and, only when that entry is new, the block's parameters in the other. Find therefore needs a
 * single probe of the parameter table. The tables hold plain pointers into the tree, so the index
 * must be cleared or rebuilt before that tree is freed.
 */
#include "simulator/simu/identityindex.h"

#include "simulator/simu/algoblock.h"
#include "simulator/simu/pars.h"

namespace simu {

namespace {

// The inner casts keep a negative parId from spreading its sign over the block's half: (1, -2)
// gives 0x00000001FFFFFFFE.
uint64_t PairKey(int32_t blockId, int32_t parId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(blockId)) << 32) |
           static_cast<uint32_t>(parId);
}

// Export identities are counters: spread them over the table.
size_t Spread(uint64_t key, size_t mask) {
    // Each step can be undone on 64 bits, so different keys stay different until the mask cuts
    // them. The mask needs a table size that is a power of two.
    key ^= key >> 29;
    key *= 0xbf58476d1ce4e5b9ull;
    key ^= key >> 32;
    return static_cast<size_t>(key) & mask;
}

}  // namespace

bool TIdentityIndex::TTable::Insert(uint64_t key, void* object) {
    // At most half the slots are ever taken: with 64 slots the 33rd entry doubles the table first.
    // The free slots left over are what ends the probe loops here and in Find.
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    size_t mask = FSlots.size() - 1;
    for (size_t at = Spread(key, mask);; at = (at + 1) & mask) {
        TSlot& slot = FSlots[at];
        if (!slot.Object) {
            slot = {key, object};
            ++FCount;
            return true;
        }
        if (slot.Key == key) return false;
    }
}

void* TIdentityIndex::TTable::Find(uint64_t key) const {
    // Without slots size() - 1 would wrap around and the probe would read outside the vector.
    if (FSlots.empty()) return nullptr;
    size_t mask = FSlots.size() - 1;
    for (size_t at = Spread(key, mask);; at = (at + 1) & mask) {
        const TSlot& slot = FSlots[at];
        // Entries are never removed one by one, so a free slot proves that the key is not further
        // along.
        if (!slot.Object) return nullptr;
        if (slot.Key == key) return slot.Object;
    }
}

void TIdentityIndex::TTable::Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.resize(old.empty() ? 64 : old.size() * 2);
    // Insert counts the moved entries again; they fill at most a quarter of the new table, so it
    // does not come back here.
    FCount = 0;
    for (const TSlot& slot : old)
        if (slot.Object) Insert(slot.Key, slot.Object);
}

void TIdentityIndex::Build(TAlgoBlock* root) {
    Clear();
    if (root) Add(root);
}

void TIdentityIndex::Clear() {
    FBlocks.Clear();
    FPars.Clear();
}

void TIdentityIndex::Add(TAlgoBlock* block) {
    int32_t id = block->GetId();
    // Only the first block of an identity is ever found, and only its
    // parameters with it.
    if (id != kNoIdentity && FBlocks.Insert(static_cast<uint32_t>(id), block)) {
        for (TListNode* node = block->GetPars().GetFirst(); node; node = node->GetNext()) {
            TPars* par = ObjectOf<TPars>(node);
            if (par->GetId() != kNoIdentity) FPars.Insert(PairKey(id, par->GetId()), par);
        }
    }
    // Children are visited even when their block has no identity or repeats one, as they may still
    // be the first of their own.
    for (TListNode* node = block->GetBlocks().GetFirst(); node; node = node->GetNext())
        Add(ObjectOf<TAlgoBlock>(node));
}

TPars* TIdentityIndex::Find(int32_t blockId, int32_t parId) const {
    if (blockId == kNoIdentity || parId == kNoIdentity) return nullptr;
    return static_cast<TPars*>(FPars.Find(PairKey(blockId, parId)));
}

}  // namespace simu
