#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

// Every number in the binary files of the translator and the uniter is
// stored most significant byte first, whatever the host order.

// Puts the n low-order bytes of value into dest, most significant first.
// n outside 1..4 writes nothing.
void ReverseBytes(std::int64_t value, std::uint8_t* dest, int n);

// Writes the n low-order bytes of value to out, most significant first.
// Returns false when the stream refused the bytes.
bool WriteReversed(std::ostream& out, std::int64_t value, int n);

// Writes exactly width bytes: the text cut to width, padded with zero
// bytes. A null text gives width zero bytes. False when the stream failed.
bool WriteFixedString(std::ostream& out, const char* text, int width);
bool WriteFixedString(std::ostream& out, std::string_view text, int width);

// Number of set bits among bits 0..3 (the pulse-width channels of a value).
int CountLowBits(std::uint32_t value);
