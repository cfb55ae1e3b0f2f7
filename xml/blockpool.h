// Fixed-size blocks for the small objects made by the hundred thousand (list
// nodes, elements built by hand, mapped objects). Each thread keeps the
// blocks it frees for its next allocations; the memory is kept for reuse,
// not returned. Sanitizer builds use the ordinary allocator so that every
// misuse still shows.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TOVALIK_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TOVALIK_PLAIN_ALLOCATION 1
#endif
#endif

// A block of size bytes, suitably aligned for any object; the pool keeps
// blocks of up to 512 bytes, larger ones come from the ordinary allocator.
void* TakePoolBlock(size_t size);
// Returns a block taken with the same size.
void GivePoolBlock(void* block, size_t size);

// Memory for objects that all die together (one document's tree): blocks are
// cut in order from a few large chunks, so building and walking the objects
// touches memory front to back, and the chunks go back in one step when the
// arena is destroyed. Sanitizer builds put a poisoned gap behind each block.
class TBlockArena {
  public:
    TBlockArena() = default;
    ~TBlockArena();
    TBlockArena(const TBlockArena&) = delete;
    TBlockArena& operator=(const TBlockArena&) = delete;

    // size bytes aligned to align (a power of two, at most the alignment of
    // any object), valid until the arena goes.
    void* Take(size_t size, size_t align = alignof(std::max_align_t)) {
        size = (size + kStep - 1) & ~(kStep - 1);
#ifndef TOVALIK_PLAIN_ALLOCATION
        size_t skip = static_cast<size_t>(-reinterpret_cast<uintptr_t>(FAt)) & (align - 1);
        if (static_cast<size_t>(FEnd - FAt) >= skip + size) {
            void* block = FAt + skip;
            FAt += skip + size;
            return block;
        }
#endif
        return TakeSlow(size, align);
    }
    // size bytes at an even address, for texts: they are packed closer than
    // objects, and the lowest address bit stays free for their holders.
    void* TakeText(size_t size) {
        size = (size + 1) & ~size_t{1};
#ifndef TOVALIK_PLAIN_ALLOCATION
        if (static_cast<size_t>(FEnd - FAt) >= size) {
            void* block = FAt;
            FAt += size;
            return block;
        }
#endif
        return TakeSlow(size, 2);
    }
    // Marks a block whose object is gone, so that sanitizer builds catch a
    // later use; nothing otherwise.
    static void Retire(void* block, size_t size);

  private:
    // Blocks are cut in steps of a pointer's size.
    static constexpr size_t kStep = alignof(void*);
#ifdef TOVALIK_PLAIN_ALLOCATION
    static constexpr size_t kGap = alignof(std::max_align_t);
#else
    static constexpr size_t kGap = 0;
#endif
    struct TChunk {
        TChunk* Next;
        size_t Size;
    };
    void* TakeSlow(size_t size, size_t align);

    char* FAt = nullptr;
    char* FEnd = nullptr;
    TChunk* FChunks = nullptr;
    size_t FNextSize = 4096;
};
