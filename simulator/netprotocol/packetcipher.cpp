/*
 * Runs one RC5 core with 32-bit words under varying settings, and offers the packet functions as
 * that core with one fixed set. A key is first expanded into a table of words, which both
 * directions then use. The table does not record the settings it was made for, so the caller has
 * to pass matching ones. Blocks are changed in place, each on its own, and nothing is carried from
 * one block or call to the next.
 */
#include "simulator/netprotocol/packetcipher.h"

#include <string.h>
#include <algorithm>
#include <bit>

namespace simu {

namespace {

constexpr std::uint32_t P32 = 0xB7E15163u;
constexpr std::uint32_t Q32 = 0x9E3779B9u;
constexpr std::size_t MaxKeyBytes = 255;
// Rounded up to whole words: (255 + 3) / 4 = 64.
constexpr std::size_t MaxKeyWords = (MaxKeyBytes + 3) / 4;

// With an offset of at most 2 the last round reads word 2 * Rounds + 1, the last one in the table;
// a larger offset would read past its end.
bool ValidSettings(const TRc5Settings& s) {
    return s.Rounds >= 0 && s.Rounds <= 255 && s.FirstRoundKey >= 0 && s.FirstRoundKey <= 2;
}

std::uint32_t LoadWord(const std::uint8_t* p, TWordOrder order) {
    if (order == TWordOrder::BigEndian)
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               p[3];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

void StoreWord(std::uint32_t w, std::uint8_t* p, TWordOrder order) {
    for (int i = 0; i < 4; ++i) {
        int shift = order == TWordOrder::BigEndian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<std::uint8_t>(w >> shift);
    }
}

// Only the low five bits of a word count as a rotation, so 35 rotates by 3.
int Amount(std::uint32_t w) {
    return static_cast<int>(w & 31u);
}

}  // namespace

void WipeSecret(void* data, std::size_t size) {
    // Unlike memset, explicit_bzero is not dropped by the compiler when the memory is not read
    // again.
    if (data != nullptr) explicit_bzero(data, size);
}

bool Rc5ExpandKey(const TRc5Settings& settings, std::span<const std::uint8_t> key,
                  std::span<std::uint32_t> table) {
    if (!ValidSettings(settings) || table.size() != Rc5TableSize(settings) ||
        key.size() > MaxKeyBytes)
        return false;
    // A short last word is filled from its first byte on, whatever the order:
    // byte k of the key is byte k % 4 of word k / 4 in the chosen order.
    std::uint32_t L[MaxKeyWords] = {};
    // An empty key still counts as one zero word, which keeps the % c below from dividing by zero.
    // Five bytes give two words.
    const std::size_t c = std::max<std::size_t>(1, (key.size() + 3) / 4);
    for (std::size_t k = 0; k < key.size(); ++k) {
        int shift = settings.KeyOrder == TWordOrder::BigEndian ? 24 - 8 * (k % 4) : 8 * (k % 4);
        L[k / 4] |= std::uint32_t{key[k]} << shift;
    }
    const std::size_t t = table.size();
    table[0] = P32;
    for (std::size_t i = 1; i < t; ++i) table[i] = table[i - 1] + Q32;
    std::uint32_t A = 0, B = 0;
    std::size_t i = 0, j = 0;
    // The longer array is passed over three times and the shorter one wraps. The packet key has t
    // = 22 and c = 2, so 66 steps visit each key word 33 times.
    for (std::size_t n = 3 * std::max(t, c); n > 0; --n) {
        A = table[i] = std::rotl(table[i] + A + B, 3);
        // Uses the A just computed on the line above, so the two steps cannot be swapped.
        B = L[j] = std::rotl(L[j] + A + B, Amount(A + B));
        i = (i + 1) % t;
        j = (j + 1) % c;
    }
    WipeSecret(L, sizeof L);
    return true;
}

bool Rc5Encrypt(const TRc5Settings& settings, std::span<const std::uint32_t> table,
                std::uint8_t* data, std::size_t blocks) {
    if (!ValidSettings(settings) || table.size() != Rc5TableSize(settings)) return false;
    const std::uint32_t* S = table.data();
    // At offset 0 the first round uses S[0] and S[1] again after they were added on entry, and the
    // last two table words stay unused: 10 rounds read words 0 to 19.
    const std::uint32_t* round = S + settings.FirstRoundKey;
    for (std::size_t b = 0; b < blocks; ++b, data += Rc5BlockSize) {
        std::uint32_t A = LoadWord(data, settings.ReadOrder) + S[0];
        std::uint32_t B = LoadWord(data + 4, settings.ReadOrder) + S[1];
        for (int r = 0; r < settings.Rounds; ++r) {
            A = std::rotl(A ^ B, Amount(B)) + round[2 * r];
            B = std::rotl(B ^ A, Amount(A)) + round[2 * r + 1];
        }
        StoreWord(A, data, settings.WriteOrder);
        StoreWord(B, data + 4, settings.WriteOrder);
    }
    return true;
}

bool Rc5Decrypt(const TRc5Settings& settings, std::span<const std::uint32_t> table,
                std::uint8_t* data, std::size_t blocks) {
    if (!ValidSettings(settings) || table.size() != Rc5TableSize(settings)) return false;
    const std::uint32_t* S = table.data();
    const std::uint32_t* round = S + settings.FirstRoundKey;
    for (std::size_t b = 0; b < blocks; ++b, data += Rc5BlockSize) {
        std::uint32_t A = LoadWord(data, settings.ReadOrder);
        std::uint32_t B = LoadWord(data + 4, settings.ReadOrder);
        // Undoes the rounds last to first, and B before A, because encryption made B from the
        // finished A.
        for (int r = settings.Rounds - 1; r >= 0; --r) {
            B = std::rotr(B - round[2 * r + 1], Amount(A)) ^ A;
            A = std::rotr(A - round[2 * r], Amount(B)) ^ B;
        }
        StoreWord(A - S[0], data, settings.WriteOrder);
        StoreWord(B - S[1], data + 4, settings.WriteOrder);
    }
    return true;
}

void ExpandPacketKey(const std::uint8_t (&key)[PacketKeySize],
                     std::uint32_t (&table)[PacketKeyWords]) {
    static_assert(Rc5TableSize(PacketCipher) == PacketKeyWords);
    // The result can be ignored: the array types fix both sizes and the settings are in range, so
    // no refusal is possible.
    Rc5ExpandKey(PacketCipher, key, table);
}

void EncryptPacket(const std::uint32_t (&table)[PacketKeyWords], std::uint8_t* data,
                   std::size_t blocks) {
    Rc5Encrypt(PacketCipher, table, data, blocks);
}

// Not the inverse of EncryptPacket under the same table: that one stores big-endian words and this
// one reads little-endian ones. The other end of the link needs the two orders swapped.
void DecryptPacket(const std::uint32_t (&table)[PacketKeyWords], std::uint8_t* data,
                   std::size_t blocks) {
    Rc5Decrypt(PacketCipher, table, data, blocks);
}

}  // namespace simu
