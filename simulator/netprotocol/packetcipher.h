#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace simu {

// RC5 with 32-bit words. The controllers use their own flavour of it, so the
// points where they part from the published cipher are settings: the same core
// then serves the published cipher (which proves the rounds), our side of the
// controller link and the controller's side (the gateway stand-in).

enum class TWordOrder { LittleEndian, BigEndian };

struct TRc5Settings {
    int Rounds = 12;                                   // 0..255
    TWordOrder KeyOrder = TWordOrder::LittleEndian;    // how key bytes make key words
    TWordOrder ReadOrder = TWordOrder::LittleEndian;   // how a block's bytes become A and B
    TWordOrder WriteOrder = TWordOrder::LittleEndian;  // how A and B go back into the block
    // Table index of the first round's pair of words; the published cipher
    // starts after the two whitening words (2), the controllers at 0.
    int FirstRoundKey = 2;  // 0..2
};

constexpr std::size_t Rc5BlockSize = 8;

// bytes completed to whole blocks.
constexpr std::size_t Rc5Padded(std::size_t bytes) {
    return (bytes + Rc5BlockSize - 1) / Rc5BlockSize * Rc5BlockSize;
}

// The published cipher as Rivest describes it, for a given number of rounds.
constexpr TRc5Settings PublishedRc5(int rounds) {
    return TRc5Settings{rounds, TWordOrder::LittleEndian, TWordOrder::LittleEndian,
                        TWordOrder::LittleEndian, 2};
}

// Number of table words the settings need: two per round plus the whitening pair.
constexpr std::size_t Rc5TableSize(const TRc5Settings& settings) {
    return 2 * static_cast<std::size_t>(settings.Rounds) + 2;
}

// Fills table (Rc5TableSize words) from a key of up to 255 bytes. Returns
// false, leaving the table untouched, for settings out of range, a table of
// the wrong size or a longer key.
bool Rc5ExpandKey(const TRc5Settings& settings, std::span<const std::uint8_t> key,
                  std::span<std::uint32_t> table);

// Enciphers or deciphers `blocks` whole 8-byte blocks of data in place.
// Returns false, touching nothing, when the table does not fit the settings.
bool Rc5Encrypt(const TRc5Settings& settings, std::span<const std::uint32_t> table,
                std::uint8_t* data, std::size_t blocks);
bool Rc5Decrypt(const TRc5Settings& settings, std::span<const std::uint32_t> table,
                std::uint8_t* data, std::size_t blocks);

// The packet cipher of the controller link: 10 rounds, an 8-byte key taken as
// big-endian words, rounds starting at table word 0, block words read
// little-endian and stored big-endian in both directions.
constexpr std::size_t PacketKeySize = 8;
constexpr std::size_t PacketKeyWords = 22;
constexpr TRc5Settings PacketCipher{10, TWordOrder::BigEndian, TWordOrder::LittleEndian,
                                    TWordOrder::BigEndian, 0};

void ExpandPacketKey(const std::uint8_t (&key)[PacketKeySize],
                     std::uint32_t (&table)[PacketKeyWords]);
void EncryptPacket(const std::uint32_t (&table)[PacketKeyWords], std::uint8_t* data,
                   std::size_t blocks);
void DecryptPacket(const std::uint32_t (&table)[PacketKeyWords], std::uint8_t* data,
                   std::size_t blocks);

// Clears memory that held key material so that it does not linger.
void WipeSecret(void* data, std::size_t size);

}  // namespace simu
