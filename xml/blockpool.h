// Fixed-size blocks for the small objects the reader makes by the hundred
// thousand (list nodes, elements). Each thread keeps the blocks it frees for
// its next allocations; the memory is kept for reuse, not returned. Sanitizer
// builds use the ordinary allocator so that every misuse still shows.
#pragma once

#include <cstddef>

// A block of size bytes (at most 256), suitably aligned for any object.
void* TakePoolBlock(size_t size);
// Returns a block taken with the same size.
void GivePoolBlock(void* block, size_t size);
