#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulator/netprotocol/packetcipher.h"

namespace simu {

// Requests to the controllers behind the network gateway, and their replies.
// A request is a 24-byte header (for writes followed by the data, padded to
// whole blocks) enciphered with the packet cipher keyed by the password; a
// reply carries its result code in clear and, for reads, enciphered data.

enum TPacketCommand : std::uint8_t {
    pcWrite = 84,
    pcUpdateNetwork = 93,
    pcCommit = 99,
    pcRead = 103,
};

enum TMemorySpace : std::uint8_t {
    msParameters = 4,
    msConfiguration = 6,
};

enum TPacketResult : std::uint8_t {
    prSuccess = 0xA0,
    prPassword = 0xC0,
    prDataDump = 0xD0,
    prError = 0xE0,
    prUnknownCommand = 0xE1,
    prBadCommand = 0xE2,
    prInvalidServer = 0xE3,
    prNullSession = 0xE4,
    prRetranslationFail = 0xE5,
    prUpdating = 0xE6,
};

// Byte offsets of the request header; numbers are big-endian.
struct TRequestHeader {
    static constexpr std::size_t Reserved = 0;
    static constexpr std::size_t Password = 4;
    static constexpr std::size_t Device = 13;
    static constexpr std::size_t Command = 17;
    static constexpr std::size_t Space = 18;
    static constexpr std::size_t Bank = 19;
    static constexpr std::size_t Address = 20;
    static constexpr std::size_t Length = 22;
    static constexpr std::size_t Size = 24;
};

constexpr std::size_t PasswordSize = 9;   // 8 characters and a closing zero
constexpr std::size_t ReplyHeadSize = 5;  // 4 unused bytes and the result code
constexpr std::size_t ReplyCodeOffset = 4;

// Size of a write request carrying `length` data bytes (the data padded to whole blocks).
constexpr std::size_t WriteRequestSize(std::size_t length) {
    return TRequestHeader::Size + Rc5Padded(length);
}

// The text of a result code; "Invalid response" for a code not in the table.
const char* ResultCodeName(int code);

class TNetProtocol {
  public:
    static constexpr std::size_t PacketSize = 100000;
    static constexpr std::size_t MessageSize = 1024;
    // What ParseReply returns for a reply it cannot take: shorter than its
    // head, or with more data than the packet buffer holds.
    static constexpr int NoReply = -1;

    TNetProtocol();
    ~TNetProtocol();
    TNetProtocol(const TNetProtocol&) = delete;
    TNetProtocol& operator=(const TNetProtocol&) = delete;

    // Keeps the first 8 characters (up to an embedded zero) and expands the key.
    void SetPassword(std::string_view text);

    // Each builder leaves the enciphered request at GetPacket() and returns its size.
    std::size_t BuildRead(std::uint32_t device, std::uint8_t space, std::uint8_t bank,
                          std::uint16_t address, std::uint16_t length);
    std::size_t BuildWrite(std::uint32_t device, std::uint8_t space, std::uint16_t address,
                           const std::uint8_t* data, std::uint16_t length);
    std::size_t BuildWriteBool(std::uint32_t device, std::uint16_t address, bool value);
    std::size_t BuildWriteInt(std::uint32_t device, std::uint16_t address, std::uint16_t value);
    std::size_t BuildWriteFloat(std::uint32_t device, std::uint16_t address, float value);
    std::size_t BuildUpdateNetwork();
    std::size_t BuildCommit(std::uint32_t device);

    // The result code of a reply of `count` bytes; for a data dump the
    // deciphered data is left at GetPacket() with GetDataLength() bytes.
    // Returns NoReply (and no data) for a reply it cannot take.
    int ParseReply(const std::uint8_t* reply, std::size_t count);

    // Writes the message for an unexpected result code and returns it.
    const char* FormatResponseError(std::uint8_t received, std::uint8_t expected);

    const std::uint8_t* GetPacket() const { return Packet; }
    std::size_t GetDataLength() const { return DataLength; }
    const char* GetMessageText() const { return MessageText; }

  private:
    std::size_t Build(std::uint32_t device, std::uint8_t command, std::uint8_t space,
                      std::uint8_t bank, std::uint16_t address, const std::uint8_t* data,
                      std::uint16_t length);

    std::uint8_t Packet[PacketSize];
    char MessageText[MessageSize];
    std::uint8_t Password[PasswordSize];
    std::uint32_t KeyTable[PacketKeyWords];
    std::size_t DataLength = 0;
};

}  // namespace simu
