#include "xml/blockpool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TOVALIK_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TOVALIK_PLAIN_ALLOCATION 1
#endif
#endif

#ifndef TOVALIK_PLAIN_ALLOCATION
namespace {

constexpr size_t kGrain = alignof(std::max_align_t);
constexpr size_t kClasses = 256 / kGrain;
constexpr size_t kChunk = 64 * 1024;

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

    void* Take(size_t index) {
        if (TFreeBlock* block = Free[index]) {
            Free[index] = block->Next;
            return block;
        }
        size_t size = (index + 1) * kGrain;
        if (static_cast<size_t>(End - At) < size) {
            At = static_cast<char*>(::operator new(kChunk));
            End = At + kChunk;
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
