#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simu {

class TAlgoBlock;
class TPars;

// Finds parameters by block and parameter identity as a walk of the tree
// would (the first block with that ID in pre-order, then its first parameter
// with that ID; nothing when that block lacks it) without walking: one pass
// over a model builds it, every look-up after that is a probe.
class TIdentityIndex {
  public:
    // Replaces what the index held; nullptr leaves it empty.
    void Build(TAlgoBlock* root);
    void Clear();
    // nullptr when none (always for an element read without ID).
    TPars* Find(int32_t blockId, int32_t parId) const;

  private:
    struct TSlot {
        uint64_t Key = 0;
        void* Object = nullptr;  // nullptr: free slot
    };
    // Open addressing with linear probing; a key already present keeps its
    // first object.
    class TTable {
      public:
        void Clear() {
            FSlots.clear();
            FCount = 0;
        }
        bool Insert(uint64_t key, void* object);
        void* Find(uint64_t key) const;

      private:
        void Grow();
        std::vector<TSlot> FSlots;
        size_t FCount = 0;
    };

    void Add(TAlgoBlock* block);

    TTable FBlocks;
    TTable FPars;
};

}  // namespace simu
