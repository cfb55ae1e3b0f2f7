#include "base/memoryman.h"

#include <cstdlib>
#include <cstring>
#include <new>

TMemoryMan::~TMemoryMan() {
    Clear();
}

void* TMemoryMan::Alloc(std::size_t size) {
    if (size == 0) return nullptr;
    // The header keeps the payload aligned like anything malloc returns.
    constexpr std::size_t header =
        alignof(std::max_align_t) > sizeof(TBlock) ? alignof(std::max_align_t) : sizeof(TBlock);
    auto* raw = static_cast<unsigned char*>(std::calloc(1, header + size));
    if (raw == nullptr) throw std::bad_alloc();
    auto* block = reinterpret_cast<TBlock*>(raw);
    block->Next = nullptr;
    if (FLast)
        FLast->Next = block;
    else
        FFirst = block;
    FLast = block;
    ++FCount;
    return raw + header;
}

void TMemoryMan::Clear() {
    while (FFirst) {
        TBlock* next = FFirst->Next;
        std::free(FFirst);
        FFirst = next;
    }
    FLast = nullptr;
    FCount = 0;
}

TMemoryMan& MemoryMan() {
    // Created on first use and destroyed after main returns, as the
    // program-wide tracker must be.
    static TMemoryMan man;
    return man;
}
