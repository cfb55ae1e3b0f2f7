#pragma once

#include <cstddef>
#include <cstdint>

// Memory whose address fits a 4-byte record slot. Block records keep some
// pointers (delay lines, time program tables) in 32-bit slots, so whoever
// allocates what such a slot points to takes it from here.

// A zero-filled block of size bytes below 4 GiB; null when size is 0 or the
// system has no low memory left.
void* LowAlloc(std::size_t size);
// Gives a block from LowAlloc back; null is ignored.
void LowFree(void* block);

// The slot form of a low pointer and back; a slot of 0 is the null pointer.
std::uint32_t LowToSlot(const void* block);
void* LowFromSlot(std::uint32_t slot);
