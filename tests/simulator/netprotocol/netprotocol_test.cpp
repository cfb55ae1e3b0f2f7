/*
 * Checks requests and replies of TNetProtocol against the controllers' end of the cipher, so that
 * both directions are compared in plain bytes. Requests are built into the object's packet buffer,
 * copied out, deciphered with ControllerCipher and compared with a written-out layout. Replies go
 * the other way: the helper enciphers the data, and ParseReply deciphers it into that same packet
 * buffer. Because requests and replies share the buffer, several tests first leave old data in it
 * and check that it does not show through. A password has to be set before a packet is built or a
 * dump is parsed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "simulator/netprotocol/netprotocol.h"
#include "tests/support/bytes.h"
#include "tests/support/testname.h"
#include "tools/gateway/controllerside.h"

using namespace simu;

namespace {

// Key bytes of a password: its first 8 characters, zero padded.
void KeyOf(const char* password, std::uint8_t (&key)[PacketKeySize]) {
    std::memset(key, 0, sizeof key);
    // strlen stops at the first zero byte and the minimum caps the copy at the key size, so "ab"
    // gives 61 62 and six zeros.
    std::memcpy(key, password, std::min(std::strlen(password), sizeof key));
}

// Expands the key with the generic routine and the controllers' settings instead of
// ExpandPacketKey, so that requests are checked against the opposite end of the cipher and not
// against the code that enciphered them.
std::vector<std::uint32_t> ControllerTable(const char* password) {
    std::uint8_t key[PacketKeySize];
    KeyOf(password, key);
    std::vector<std::uint32_t> table(PacketKeyWords);
    EXPECT_TRUE(Rc5ExpandKey(ControllerCipher, key, table));
    return table;
}

// What the controllers see of the packet last built: deciphered by their end
// of the cipher keyed with `password`.
Bytes SeenByController(const TNetProtocol& protocol, std::size_t size, const char* password) {
    // Works on a copy: the packet itself stays enciphered, which the build test relies on when it
    // compares it with the plain bytes afterwards.
    Bytes plain(protocol.GetPacket(), protocol.GetPacket() + size);
    EXPECT_TRUE(
        Rc5Decrypt(ControllerCipher, ControllerTable(password), plain.data(), size / Rc5BlockSize));
    return plain;
}

// A reply with its data enciphered as the controllers do it.
Bytes ControllerReply(std::uint8_t code, const Bytes& plainData, const char* password) {
    // The division drops a partial last block, which would then go out in clear, so plainData has
    // to be a multiple of 8 bytes long. The head is never enciphered; apart from the code its
    // bytes are zero.
    Bytes data = plainData;
    EXPECT_TRUE(Rc5Encrypt(ControllerCipher, ControllerTable(password), data.data(),
                           data.size() / Rc5BlockSize));
    Bytes reply(ReplyHeadSize + data.size(), 0);
    reply[ReplyCodeOffset] = code;
    std::copy(data.begin(), data.end(), reply.begin() + ReplyHeadSize);
    return reply;
}

constexpr const char* Password = "Kessel42";
// Bytes 0-12 of every request keyed by Password: reserved, then the password.
constexpr const char* Head = "00000000 4B657373656C3432 00";

struct BuildCase {
    const char* what;
    std::function<std::size_t(TNetProtocol&)> build;
    std::string plain;  // header and data before encipherment
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of a dump of the object's bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.what;
}

class NetProtocolBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(NetProtocolBuild, LaysOutTheRequestAndEnciphersItWhole) {
    const auto& c = GetParam();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const std::size_t size = c.build(protocol);
    const Bytes expected = Hex(std::string(Head) + c.plain);
    // Stops here on a wrong size, since the deciphering below takes its block count from it.
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(ToHex(SeenByController(protocol, size, Password)), ToHex(expected));
    // Nothing of the request is left in clear.
    EXPECT_NE(ToHex(protocol.GetPacket(), size), ToHex(expected));
}

// One byte more than a cipher block, so that writing all of them needs a second block with seven
// bytes of padding.
const std::uint8_t NineBytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// The 13 head bytes and the 11 that follow make a 24-byte header, three cipher blocks. Numbers are
// big-endian, and data is padded with zeros to whole blocks while the count field keeps the
// unpadded length: nine bytes give 0009 and 16 bytes of data, 40 in all. For the float, -2.5 is
// -1.25 x 2^1, so the sign bit, exponent 128 and fraction .25 give C0200000.
INSTANTIATE_TEST_SUITE_P(
    Requests, NetProtocolBuild,
    ::testing::Values(
        BuildCase{"device list read",
                  [](TNetProtocol& p) { return p.BuildRead(0, msConfiguration, 2, 0xF400, 256); },
                  "00000000 67 06 02 F400 0100"},
        BuildCase{
            "read with every field set",
            [](TNetProtocol& p) { return p.BuildRead(0x01020304, msParameters, 7, 0x010A, 3); },
            "01020304 67 04 07 010A 0003"},
        BuildCase{
            "one-byte write fills one block",
            [](TNetProtocol& p) { return p.BuildWrite(5, msConfiguration, 0x1234, NineBytes, 1); },
            "00000005 54 06 00 1234 0001  01 00000000000000"},
        BuildCase{
            "nine-byte write fills two blocks",
            [](TNetProtocol& p) { return p.BuildWrite(5, msParameters, 0x0010, NineBytes, 9); },
            "00000005 54 04 00 0010 0009  0102030405060708 09 00000000000000"},
        BuildCase{
            "empty write is the header alone",
            [](TNetProtocol& p) { return p.BuildWrite(5, msParameters, 0x0010, NineBytes, 0); },
            "00000005 54 04 00 0010 0000"},
        BuildCase{"flag", [](TNetProtocol& p) { return p.BuildWriteBool(3, 0x0108, true); },
                  "00000003 54 04 00 0108 0001  01 00000000000000"},
        BuildCase{"16-bit value big-endian",
                  [](TNetProtocol& p) { return p.BuildWriteInt(3, 0x010A, 0x0745); },
                  "00000003 54 04 00 010A 0002  0745 000000000000"},
        BuildCase{"float IEEE bytes big-endian",
                  [](TNetProtocol& p) { return p.BuildWriteFloat(3, 0x0104, -2.5f); },
                  "00000003 54 04 00 0104 0004  C0200000 00000000"},
        BuildCase{"network update goes to the gateway",
                  [](TNetProtocol& p) { return p.BuildUpdateNetwork(); },
                  "00000000 5D 00 00 0000 0000"},
        BuildCase{"commit", [](TNetProtocol& p) { return p.BuildCommit(12); },
                  "0000000C 63 00 00 0000 0000"}),
    NameFrom<&BuildCase::what>);

TEST(NetProtocol, BuildingAfterAReplyLeavesNoOldDataInThePadding) {
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    // 64 bytes reach past the 32 of the request built below, so each of its seven padding bytes,
    // at offsets 25 to 31, lies where the dump left EE.
    const Bytes junk(64, 0xEE);
    const Bytes reply = ControllerReply(prDataDump, junk, Password);
    ASSERT_EQ(protocol.ParseReply(reply.data(), reply.size()), prDataDump);
    const std::size_t size = protocol.BuildWriteBool(3, 0x0108, false);
    EXPECT_EQ(ToHex(SeenByController(protocol, size, Password)),
              ToHex(Hex(std::string(Head) + "00000003 54 04 00 0108 0001  00 00000000000000")));
}

TEST(NetProtocol, PasswordIsCutToEightCharacters) {
    TNetProtocol cut, exact;
    cut.SetPassword("Kessel42xy");
    exact.SetPassword(Password);
    const std::size_t size = cut.BuildCommit(1);
    exact.BuildCommit(1);
    EXPECT_EQ(ToHex(cut.GetPacket(), size), ToHex(exact.GetPacket(), size));
    // ToHex writes three characters per byte, so position 12 is byte 4, just after the reserved
    // bytes, and 26 characters are nine bytes without the last space.
    EXPECT_EQ(ToHex(SeenByController(cut, size, Password)).substr(12, 26),
              "4B 65 73 73 65 6C 34 32 00");
}

TEST(NetProtocol, EmptyPasswordGivesZeroKeyAndZeroHeaderBytes) {
    TNetProtocol protocol;
    protocol.SetPassword("");
    const std::size_t size = protocol.BuildRead(0, msConfiguration, 2, 0xF400, 256);
    EXPECT_EQ(ToHex(SeenByController(protocol, size, "")),
              ToHex(Hex("00000000 000000000000000000 00000000 67 06 02 F400 0100")));
    // A password that ends early is padded the same way.
    TNetProtocol shortOne;
    // The explicit length carries the embedded zero and "cd" into the call; the password must
    // still end at the zero, with "cd" left out of both key and header.
    shortOne.SetPassword(std::string_view("ab\0cd", 5));
    shortOne.BuildCommit(1);
    EXPECT_EQ(ToHex(SeenByController(shortOne, 24, "ab")).substr(12, 26),
              "61 62 00 00 00 00 00 00 00");
}

TEST(NetProtocol, DataDumpIsDecipheredIntoThePacket) {
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const Bytes plain = Hex("5A554A0000000000 0102030405060708");
    const Bytes reply = ControllerReply(prDataDump, plain, Password);
    EXPECT_EQ(protocol.ParseReply(reply.data(), reply.size()), prDataDump);
    // The length counts the data without the 5-byte head, and the deciphered data starts at the
    // front of the packet.
    ASSERT_EQ(protocol.GetDataLength(), plain.size());
    EXPECT_EQ(ToHex(protocol.GetPacket(), plain.size()), ToHex(plain));
}

TEST(NetProtocol, PartialLastBlockIsCompletedWithZeros) {
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const Bytes plain = Hex("5A554A0000000000 0102030405060708");
    Bytes reply = ControllerReply(prDataDump, plain, Password);
    // 21 bytes become 18: the head, one whole block and 5 bytes.
    reply.resize(reply.size() - 3);  // 5 bytes of the second block are left
    // Completed with zeros, the cut block deciphers to what these 8 bytes do.
    Bytes lastBlock(reply.end() - 5, reply.end());
    // Each deciphered byte depends on the whole block, so the cut block does not give back the
    // first bytes of the original. The expected value has to be worked out from the zero-filled
    // block.
    lastBlock.resize(8, 0);
    std::uint8_t key[PacketKeySize];
    KeyOf(Password, key);
    std::uint32_t table[PacketKeyWords];
    ExpandPacketKey(key, table);
    DecryptPacket(table, lastBlock.data(), 1);

    EXPECT_EQ(protocol.ParseReply(reply.data(), reply.size()), prDataDump);
    // The length is what arrived, 8 + 5, and not the 16 bytes that were deciphered.
    ASSERT_EQ(protocol.GetDataLength(), 13u);
    EXPECT_EQ(ToHex(protocol.GetPacket(), 8), ToHex(Bytes(plain.begin(), plain.begin() + 8)));
    EXPECT_EQ(ToHex(protocol.GetPacket() + 8, 8), ToHex(lastBlock));
}

TEST(NetProtocol, RepliesWithoutDataOrThatCannotBeTaken) {
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    struct Row {
        const char* what;
        Bytes reply;
        int code;
    };
    // One byte over the limit is refused, while the reply of exactly PacketSize data bytes, parsed
    // after the loop, is accepted.
    Bytes oversized(ReplyHeadSize + TNetProtocol::PacketSize + 1, 0);
    oversized[ReplyCodeOffset] = prDataDump;
    Bytes largest(ReplyHeadSize + TNetProtocol::PacketSize, 0);
    largest[ReplyCodeOffset] = prDataDump;
    // The size limit concerns data that has to be stored; a success reply's extra bytes are
    // ignored, however many there are here.
    Bytes longSuccess(ReplyHeadSize + TNetProtocol::PacketSize + 8, 0);
    longSuccess[ReplyCodeOffset] = prSuccess;
    const Row rows[] = {
        {"success with stray bytes", Hex("00000000 A0 FFFFFFFF"), prSuccess},
        {"busy", Hex("00000000 E6"), prUpdating},
        {"code outside the table", Hex("00000000 42"), 0x42},
        {"data dump without data", Hex("00000000 D0"), prDataDump},
        {"head cut short", Hex("00000000"), TNetProtocol::NoReply},
        {"data larger than the packet", oversized, TNetProtocol::NoReply},
        {"success larger than the packet", longSuccess, prSuccess},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Data from an earlier reply must not look like data of this one.
        const Bytes earlier = ControllerReply(prDataDump, Bytes(16, 1), Password);
        // Leaves a data length of 16 behind, so the zero expected below has to come from the parse
        // under test, also when that parse returns NoReply.
        protocol.ParseReply(earlier.data(), earlier.size());
        EXPECT_EQ(protocol.ParseReply(row.reply.data(), row.reply.size()), row.code);
        EXPECT_EQ(protocol.GetDataLength(), 0u);
    }
    EXPECT_EQ(protocol.ParseReply(largest.data(), largest.size()), prDataDump);
    EXPECT_EQ(protocol.GetDataLength(), TNetProtocol::PacketSize);
}

TEST(NetProtocol, ReplyReceivedIntoThePacketItself) {
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const Bytes plain = Hex("0102030405060708");
    const Bytes reply = ControllerReply(prDataDump, plain, Password);
    // With the reply in the packet, its data lies at bytes 5 to 12 and has to end up at 0 to 7.
    // Source and destination overlap, so the parser must not clear the packet or copy as if they
    // were separate.
    auto* buffer = const_cast<std::uint8_t*>(protocol.GetPacket());
    std::memcpy(buffer, reply.data(), reply.size());
    EXPECT_EQ(protocol.ParseReply(buffer, reply.size()), prDataDump);
    EXPECT_EQ(ToHex(protocol.GetPacket(), 8), ToHex(plain));
}

TEST(NetProtocol, ResultTextsAndTheResponseMessage) {
    // The last three rows have no name of their own; E7 is the first value after the named run E0
    // to E6.
    const std::pair<int, const char*> names[] = {
        {0xA0, "Success"},
        {0xC0, "Password"},
        {0xD0, "Data dump"},
        {0xE0, "Error"},
        {0xE1, "Unknown command"},
        {0xE2, "Bad command"},
        {0xE3, "Invalid server"},
        {0xE4, "Null session"},
        {0xE5, "Retranslation fail"},
        {0xE6, "Updating"},
        {0x42, "Invalid response"},
        {0x00, "Invalid response"},
        {0xE7, "Invalid response"},
    };
    for (const auto& [code, text] : names) EXPECT_STREQ(ResultCodeName(code), text) << code;

    TNetProtocol protocol;
    // The received code comes first and the expected one second, each as two lowercase hex digits.
    EXPECT_STREQ(protocol.FormatResponseError(0x42, prDataDump),
                 "Error: response\n42 (Invalid response) received\nd0 (Data dump) expected");
    // The object keeps the text it returned, and the next call has to replace it completely.
    EXPECT_STREQ(protocol.GetMessageText(),
                 "Error: response\n42 (Invalid response) received\nd0 (Data dump) expected");
    EXPECT_STREQ(protocol.FormatResponseError(prUpdating, prSuccess),
                 "Error: response\ne6 (Updating) received\na0 (Success) expected");
}

}  // namespace
