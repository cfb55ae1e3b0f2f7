/*
 * Hands out zero-filled blocks whose addresses fit in 32 bits. LowAlloc picks a cell size through
 * ClassOf and pops a cell off that size's free list, which Refill tops up from MapLow; a larger
 * block is mapped by itself. LowFree reads the header in front of the block to push the cell back
 * or unmap it. One mutex guards the free lists, and chunks stay mapped once carved.
 */
#include "blocks/common/lowmemory.h"

#include <sys/mman.h>

#include <cstring>
#include <mutex>

namespace {

// Small blocks come from 64 KiB chunks carved into power-of-two cells with a
// free list per size; a block above the largest cell gets a mapping of its
// own. A header before each block says which.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kChunk = 64 * 1024;
constexpr int kClasses = 9;  // cells of 32 .. 8192 bytes, header included
constexpr std::size_t kSmallestCell = 32;
constexpr std::uint32_t kOwnMapping = 0xFFFFFFFFu;

struct TCell {
    TCell* Next;
};

struct THeader {
    std::uint32_t Class;
    std::uint32_t Pad;
    std::size_t MappedSize;
};
static_assert(sizeof(THeader) <= kHeader);

std::mutex FLock;
TCell* FFree[kClasses] = {};

void* MapLow(std::size_t size) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_32BIT
    flags |= MAP_32BIT;
    void* hint = nullptr;
#else
    void* hint = reinterpret_cast<void*>(std::uintptr_t{0x10000000});
#endif
    void* p = mmap(hint, size, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // The hint does not bind the kernel, so the result is checked; a block ending exactly at 4 GiB
    // still passes.
    if (reinterpret_cast<std::uintptr_t>(p) + size > (std::uintptr_t{1} << 32)) {
        munmap(p, size);
        return nullptr;
    }
    return p;
}

// Takes the size with header: 32 gives class 0, 33 gives class 1, above 8192 gives -1.
int ClassOf(std::size_t total) {
    std::size_t cell = kSmallestCell;
    for (int c = 0; c < kClasses; ++c, cell *= 2)
        if (total <= cell) return c;
    return -1;
}

// The caller holds FLock. Carving from the end down leaves the lowest cell at the head of the
// list.
bool Refill(int c) {
    std::size_t cell = kSmallestCell << c;
    auto* chunk = static_cast<unsigned char*>(MapLow(kChunk));
    if (!chunk) return false;
    for (std::size_t off = kChunk; off >= cell; off -= cell) {
        auto* cellp = reinterpret_cast<TCell*>(chunk + off - cell);
        cellp->Next = FFree[c];
        FFree[c] = cellp;
    }
    return true;
}

}  // namespace

void* LowAlloc(std::size_t size) {
    if (size == 0 || size > (std::size_t{1} << 30)) return nullptr;
    std::size_t total = size + kHeader;
    int c = ClassOf(total);
    unsigned char* block;
    THeader header{};
    if (c < 0) {
        // Whole 4 KiB pages: a total of 8193 becomes 12288, kept in the header for munmap.
        std::size_t mapped = (total + 4095) & ~std::size_t{4095};
        block = static_cast<unsigned char*>(MapLow(mapped));
        if (!block) return nullptr;
        header.Class = kOwnMapping;
        header.MappedSize = mapped;
    } else {
        std::lock_guard<std::mutex> guard(FLock);
        if (!FFree[c] && !Refill(c)) return nullptr;
        TCell* cell = FFree[c];
        FFree[c] = cell->Next;
        block = reinterpret_cast<unsigned char*>(cell);
        // A reused cell still holds old data and its list link; a new mapping is already zero.
        std::memset(block, 0, kSmallestCell << c);
        header.Class = static_cast<std::uint32_t>(c);
    }
    std::memcpy(block, &header, sizeof header);
    return block + kHeader;
}

void LowFree(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    THeader header;
    std::memcpy(&header, block, sizeof header);
    if (header.Class == kOwnMapping) {
        munmap(block, header.MappedSize);
        return;
    }
    std::lock_guard<std::mutex> guard(FLock);
    auto* cell = reinterpret_cast<TCell*>(block);
    // Next overlays the header's Class, so the class comes from the copy taken above.
    cell->Next = FFree[header.Class];
    FFree[header.Class] = cell;
}

std::uint32_t LowToSlot(const void* block) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
}

void* LowFromSlot(std::uint32_t slot) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
}
