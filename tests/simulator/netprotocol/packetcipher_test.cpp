#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/netprotocol/packetcipher.h"
#include "tests/support/bytes.h"
#include "tests/support/testname.h"
#include "tools/gateway/controllerside.h"

using namespace simu;

namespace {

// --- The core against the published cipher --------------------------------
//
// Rivest's RC5-32/12/16 examples, each ciphertext being the next plaintext.
// The paper prints blocks as two 32-bit words; on the wire RC5 keeps words
// little-endian, so the byte form below has each word's bytes reversed
// (words EEDBA521 6D8F4B15 are bytes 21 A5 DB EE 15 4B 8F 6D).

struct PublishedCase {
    std::string key, plain, cipher;  // byte form
};

void PrintTo(const PublishedCase& c, std::ostream* os) {
    *os << c.key;
}

class Rc5Published : public ::testing::TestWithParam<PublishedCase> {};

std::vector<std::uint32_t> Expand(const TRc5Settings& settings, const Bytes& key) {
    std::vector<std::uint32_t> table(Rc5TableSize(settings));
    EXPECT_TRUE(Rc5ExpandKey(settings, key, table));
    return table;
}

TEST_P(Rc5Published, EnciphersAndDeciphersTheBytes) {
    const auto& c = GetParam();
    const auto settings = PublishedRc5(12);
    const auto table = Expand(settings, Hex(c.key));
    Bytes block = Hex(c.plain);
    ASSERT_TRUE(Rc5Encrypt(settings, table, block.data(), 1));
    EXPECT_EQ(ToHex(block), ToHex(Hex(c.cipher)));
    ASSERT_TRUE(Rc5Decrypt(settings, table, block.data(), 1));
    EXPECT_EQ(ToHex(block), ToHex(Hex(c.plain)));
}

// The same examples in the paper's word form: with the block read and
// written big-endian, the printed words go in and come out as they stand.
TEST_P(Rc5Published, WordOrderSettingsTakeThePrintedWords) {
    const auto& c = GetParam();
    auto settings = PublishedRc5(12);
    settings.ReadOrder = settings.WriteOrder = TWordOrder::BigEndian;
    const auto table = Expand(settings, Hex(c.key));
    Bytes block = SwapWords(Hex(c.plain));
    ASSERT_TRUE(Rc5Encrypt(settings, table, block.data(), 1));
    EXPECT_EQ(ToHex(block), ToHex(SwapWords(Hex(c.cipher))));
}

INSTANTIATE_TEST_SUITE_P(
    PaperExamples, Rc5Published,
    ::testing::Values(
        PublishedCase{"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        PublishedCase{"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        PublishedCase{"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        PublishedCase{"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        PublishedCase{"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"}),
    [](const auto& info) { return "key_" + info.param.key.substr(0, 8); });

TEST(Rc5Core, RefusesSettingsItCannotHonourAndTouchesNothing) {
    struct Row {
        const char* what;
        TRc5Settings settings;
        std::size_t tableSize;
        std::size_t keySize;
        bool blocksRefused;  // a long key is no fault of the settings
    };
    const auto good = PublishedRc5(12);
    auto tooManyRounds = good;
    tooManyRounds.Rounds = 256;
    auto pastTheTable = good;
    pastTheTable.FirstRoundKey = 3;
    const Row rows[] = {
        {"rounds above 255", tooManyRounds, 514, 8, true},
        {"rounds reaching past the table", pastTheTable, 26, 8, true},
        {"table of the wrong size", good, 25, 8, true},
        {"key longer than 255 bytes", good, 26, 256, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::uint32_t> table(row.tableSize, 0x5A5A5A5A);
        Bytes longKey(row.keySize, 0x11);
        EXPECT_FALSE(Rc5ExpandKey(row.settings, longKey, table));
        EXPECT_EQ(table, std::vector<std::uint32_t>(row.tableSize, 0x5A5A5A5A));
        if (!row.blocksRefused) continue;
        Bytes block = Hex("0001020304050607");
        EXPECT_FALSE(Rc5Encrypt(row.settings, table, block.data(), 1));
        EXPECT_FALSE(Rc5Decrypt(row.settings, table, block.data(), 1));
        EXPECT_EQ(ToHex(block), "00 01 02 03 04 05 06 07");
    }
}

// --- The controllers' packet cipher, worked out by hand ---------------------
//
// Password "Kessel42", key bytes 4B 65 73 73 65 6C 34 32.
// Key words are built big-endian: L0 = 4B657373, L1 = 656C3432 (the
// published cipher would take 7373654B and 32346C65).
// Table: S[0] = B7E15163 (P32), each next word Q32 = 9E3779B9 more, 22 words.
// First mixing step, i = j = 0, A = B = 0:
//   A = S[0] = ROTL(B7E15163 + 0 + 0, 3)            = BF0A8B1D
//   B = L[0] = ROTL(4B657373 + BF0A8B1D, 1D mod 32) = ROTL(0A6FFE90, 29)
//            = ROTR(0A6FFE90, 3)                      = 014DFFD2
// and so on for 66 steps (3 x 22), i running over the 22 table words and j
// over the two key words. Carried through to the end with the same rules,
// the table is the list below.
const std::uint32_t KesselTable[PacketKeyWords] = {
    0xaae15bce, 0xd59cb566, 0xc9547d2c, 0xca7cdb57, 0x8fd95261, 0xaf49f39b, 0xd242e931, 0x808eda27,
    0xae3d2072, 0x9d7779e5, 0xf6b71445, 0x6ae569fd, 0x41c6f8d0, 0x551a45b0, 0x3c175fbb, 0x55feee1c,
    0xd165fde1, 0x669a26f7, 0xc8d08fa7, 0xf0fb8352, 0x42917ace, 0xec291e4d};

// Enciphering the block 00 67 06 02 F4 00 01 00 (bytes 16-23 of a read header):
//   words read little-endian:  A = 02066700        B = 000100F4
//   A + S[0], B + S[1]:        A = ACE7C2CE        B = D59DB65A
//   round 1 uses S[0], S[1] again (the published cipher would take S[2], S[3]):
//     A xor B = 797A7494, B mod 32 = 26, ROTL(797A7494, 26) = 51E5E9D2,
//     + S[0] = FCC745A0; likewise B = FEF7A960
//   rounds 2 to 10 take S[2] ... S[19] in pairs:
//     CB8569EC F6859EAE / CDA9E1A1 25A2F1B9 / 0412FF51 9E5F1D87 /
//     D52E8BBF C3304501 / 22F4B1C1 2E6F537E / 04EDF17F EA5B96B0 /
//     A3E74E71 07818195 / CDFA8ABA 25C41323 / 0AC55C76 C64743A5
//   words stored big-endian: 0A C5 5C 76 C6 47 43 A5
// S[20] and S[21] never take part.
// Deciphering 01 23 45 67 89 AB CD EF: words read little-endian 67452301
// EFCDAB89, rounds from S[18], S[19] down to S[0], S[1], then S[0] and S[1]
// taken off: A = 33173BCE, B = 5C9C6015, stored big-endian.

std::uint8_t KesselKey[PacketKeySize] = {0x4B, 0x65, 0x73, 0x73, 0x65, 0x6C, 0x34, 0x32};

TEST(PacketCipher, ExpandsThePasswordWithBigEndianKeyWords) {
    std::uint32_t table[PacketKeyWords];
    ExpandPacketKey(KesselKey, table);
    for (std::size_t i = 0; i < PacketKeyWords; ++i) EXPECT_EQ(table[i], KesselTable[i]) << i;
}

struct VariantCase {
    const char* what;
    std::string plain, cipher;
};

TEST(PacketCipher, EnciphersTheWorkedBlocks) {
    const VariantCase rows[] = {
        {"reserved bytes and password start", "00000000 4B657373", "70FAD8A2 D9BA9402"},
        {"password end", "656C3432 00000000", "B368F513 50D5E56C"},
        {"read header tail", "00670602 F4000100", "0AC55C76 C64743A5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes block = Hex(row.plain);
        EncryptPacket(KesselTable, block.data(), 1);
        EXPECT_EQ(ToHex(block), ToHex(Hex(row.cipher)));
    }
}

TEST(PacketCipher, DeciphersTheWorkedBlock) {
    Bytes block = Hex("0123456789ABCDEF");
    DecryptPacket(KesselTable, block.data(), 1);
    EXPECT_EQ(ToHex(block), "33 17 3B CE 5C 9C 60 15");
}

TEST(PacketCipher, ProcessesOnlyWholeBlocksInPlace) {
    Bytes data = Hex("00670602F4000100 00670602F4000100 AABBCCDD");
    EncryptPacket(KesselTable, data.data(), 2);
    EXPECT_EQ(ToHex(data), "0A C5 5C 76 C6 47 43 A5 0A C5 5C 76 C6 47 43 A5 AA BB CC DD");
    DecryptPacket(KesselTable, data.data() + 16, 0);
    EXPECT_EQ(ToHex(data).substr(48), "AA BB CC DD");
}

// The controllers read what we store big-endian and store what we read
// little-endian; their end must undo ours exactly, in both directions.
TEST(PacketCipher, ControllerEndUndoesOurEndBothWays) {
    std::uint32_t controller[PacketKeyWords];
    ASSERT_TRUE(Rc5ExpandKey(ControllerCipher, KesselKey, controller));
    const Bytes plain = Hex("00000000 4B657373 656C3432 00000000 00670602 F4000100");

    Bytes request = plain;
    EncryptPacket(KesselTable, request.data(), 3);
    EXPECT_NE(request, plain);
    ASSERT_TRUE(Rc5Decrypt(ControllerCipher, controller, request.data(), 3));
    EXPECT_EQ(ToHex(request), ToHex(plain));

    Bytes reply = plain;
    ASSERT_TRUE(Rc5Encrypt(ControllerCipher, controller, reply.data(), 3));
    DecryptPacket(KesselTable, reply.data(), 3);
    EXPECT_EQ(ToHex(reply), ToHex(plain));
}

}  // namespace
