#include "xml/blockpool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Chunks of this size and more ask the system for huge pages where it offers
// them: a large document then fills its memory with one page fault per
// 2 MiB instead of one per 4 KiB page, which is most of what reading costs
// beyond the parsing itself.
constexpr size_t kHugePage = 2 * 1024 * 1024;

void* NewChunk(size_t size) {
    if (size < kHugePage) return ::operator new(size);
    void* chunk = std::aligned_alloc(kHugePage, (size + kHugePage - 1) & ~(kHugePage - 1));
    if (!chunk) throw std::bad_alloc();
    madvise(chunk, size, MADV_HUGEPAGE);
    return chunk;
}

void DeleteChunk(void* chunk, size_t size) {
    if (size < kHugePage)
        ::operator delete(chunk);
    else
        std::free(chunk);
}

}  // namespace

#ifndef TOVALIK_PLAIN_ALLOCATION
namespace {

constexpr size_t kGrain = alignof(std::max_align_t);
constexpr size_t kClasses = 512 / kGrain;
// A thread's chunks grow from the first to the last size as it takes more.
constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLastChunk = kHugePage;

size_t ClassOf(size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

// Chunks stay referenced from here for the life of the process, so the
// memory a thread keeps is never reported as lost.
std::mutex gChunksLock;
std::vector<void*>* gChunks = new std::vector<void*>;

struct TFreeBlock {
    TFreeBlock* Next;
};

struct TThreadPools {
    TFreeBlock* Free[kClasses] = {};
    char* At = nullptr;
    char* End = nullptr;
    size_t NextChunk = kFirstChunk;

    void* Take(size_t index) {
        if (TFreeBlock* block = Free[index]) {
            Free[index] = block->Next;
            return block;
        }
        size_t size = (index + 1) * kGrain;
        if (static_cast<size_t>(End - At) < size) {
            At = static_cast<char*>(NewChunk(NextChunk));
            End = At + NextChunk;
            if (NextChunk < kLastChunk) NextChunk *= 2;
            std::lock_guard<std::mutex> hold(gChunksLock);
            gChunks->push_back(At);
        }
        void* block = At;
        At += size;
        return block;
    }

    void Give(void* block, size_t index) {
        auto* free = static_cast<TFreeBlock*>(block);
        free->Next = Free[index];
        Free[index] = free;
    }
};

thread_local TThreadPools tPools;

}  // namespace
#endif

void* TakePoolBlock(size_t size) {
#ifdef TOVALIK_PLAIN_ALLOCATION
    return ::operator new(size);
#else
    if (size == 0 || size > kClasses * kGrain) return ::operator new(size);
    return tPools.Take(ClassOf(size));
#endif
}

void GivePoolBlock(void* block, size_t size) {
    if (!block) return;
#ifdef TOVALIK_PLAIN_ALLOCATION
    (void)size;
    ::operator delete(block);
#else
    if (size == 0 || size > kClasses * kGrain) {
        ::operator delete(block);
        return;
    }
    tPools.Give(block, ClassOf(size));
#endif
}

namespace {

// Chunks grow with the document up to this size; a small settings file costs
// one small chunk.
constexpr size_t kLargestChunk = kHugePage;

}  // namespace

TBlockArena::~TBlockArena() {
    for (TChunk* chunk = FChunks; chunk;) {
        TChunk* next = chunk->Next;
        ASAN_UNPOISON_MEMORY_REGION(chunk, chunk->Size);
        DeleteChunk(chunk, chunk->Size);
        chunk = next;
    }
}

void* TBlockArena::TakeSlow(size_t size, size_t align) {
    size_t skip = static_cast<size_t>(-reinterpret_cast<uintptr_t>(FAt)) & (align - 1);
    if (static_cast<size_t>(FEnd - FAt) < skip + size + kGap) {
        // A chunk is aligned for any object, and so is the room behind its
        // head.
        constexpr size_t kAny = alignof(std::max_align_t);
        constexpr size_t kHead = (sizeof(TChunk) + kAny - 1) & ~(kAny - 1);
        size_t chunkSize = FNextSize;
        while (chunkSize < kHead + size + kGap) chunkSize *= 2;
        if (FNextSize < kLargestChunk) FNextSize *= 2;
        auto* chunk = static_cast<TChunk*>(NewChunk(chunkSize));
        chunk->Next = FChunks;
        chunk->Size = chunkSize;
        FChunks = chunk;
        FAt = reinterpret_cast<char*>(chunk) + kHead;
        FEnd = reinterpret_cast<char*>(chunk) + chunkSize;
        skip = 0;
        // The room not yet cut, and so every gap behind a block, stays
        // poisoned until a block is handed out over it.
        ASAN_POISON_MEMORY_REGION(FAt, static_cast<size_t>(FEnd - FAt));
    }
    void* block = FAt + skip;
    FAt += skip + size + kGap;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

void TBlockArena::Retire(void* block, size_t size) {
    ASAN_POISON_MEMORY_REGION(block, size);
}
