/*
 * Builds enciphered requests for the controllers and takes their replies apart. The public
 * builders go through Build, which lays out header and data in Packet and enciphers them with the
 * key table made by SetPassword. ParseReply puts the deciphered data into the same Packet, so a
 * request must be sent before a reply is parsed, and reply data used before the next request is
 * built. DataLength is above zero only while Packet holds reply data.
 */
#include "simulator/netprotocol/netprotocol.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace simu {

namespace {

struct TResultText {
    std::uint8_t Code;
    const char* Text;
};

constexpr TResultText ResultTexts[] = {
    {prSuccess, "Success"},
    {prPassword, "Password"},
    {prDataDump, "Data dump"},
    {prError, "Error"},
    {prUnknownCommand, "Unknown command"},
    {prBadCommand, "Bad command"},
    {prInvalidServer, "Invalid server"},
    {prNullSession, "Null session"},
    {prRetranslationFail, "Retranslation fail"},
    {prUpdating, "Updating"},
};

// The bytes are copied rather than stored through a wider pointer, because header fields may be
// unaligned; the device number starts at offset 13.
void Put32(std::uint8_t* p, std::uint32_t value) {
    value = htonl(value);
    std::memcpy(p, &value, sizeof value);
}

void Put16(std::uint8_t* p, std::uint16_t value) {
    value = htons(value);
    std::memcpy(p, &value, sizeof value);
}

}  // namespace

const char* ResultCodeName(int code) {
    for (const auto& r : ResultTexts)
        if (r.Code == code) return r.Text;
    return "Invalid response";
}

TNetProtocol::TNetProtocol() {
    std::memset(Packet, 0, sizeof Packet);
    std::memset(MessageText, 0, sizeof MessageText);
    // Fills the password and the key table, which Build would otherwise use uninitialised.
    SetPassword({});
}

TNetProtocol::~TNetProtocol() {
    // The packet may still hold a request before encipherment or deciphered data.
    WipeSecret(Packet, sizeof Packet);
    WipeSecret(Password, sizeof Password);
    WipeSecret(KeyTable, sizeof KeyTable);
}

void TNetProtocol::SetPassword(std::string_view text) {
    // Clearing first keeps the tail of a longer earlier password from surviving behind a shorter
    // new one. The loop stops at PacketKeySize, so the closing zero is not overwritten.
    WipeSecret(Password, sizeof Password);
    for (std::size_t i = 0; i < text.size() && i < PacketKeySize && text[i] != '\0'; ++i)
        Password[i] = static_cast<std::uint8_t>(text[i]);
    std::uint8_t key[PacketKeySize];
    std::memcpy(key, Password, sizeof key);
    ExpandPacketKey(key, KeyTable);
    WipeSecret(key, sizeof key);
}

std::size_t TNetProtocol::Build(std::uint32_t device, std::uint8_t command, std::uint8_t space,
                                std::uint8_t bank, std::uint16_t address, const std::uint8_t* data,
                                std::uint16_t length) {
    // Clearing the buffer supplies the zeros for the reserved bytes and the padding. It also means
    // that data must not point into Packet, as it would be wiped before being copied.
    std::memset(Packet, 0, sizeof Packet);
    std::memcpy(Packet + TRequestHeader::Password, Password, PasswordSize);
    Put32(Packet + TRequestHeader::Device, device);
    Packet[TRequestHeader::Command] = command;
    Packet[TRequestHeader::Space] = space;
    Packet[TRequestHeader::Bank] = bank;
    Put16(Packet + TRequestHeader::Address, address);
    Put16(Packet + TRequestHeader::Length, length);
    // Without data the request is the header alone, and length tells how many bytes are wanted
    // back. With data, length counts the bytes that follow, before padding.
    std::size_t size = TRequestHeader::Size;
    if (data != nullptr) {
        // The copy always fits: the largest length, 65535, ends at byte 65559 of the 100000.
        std::memcpy(Packet + TRequestHeader::Size, data, length);
        size = WriteRequestSize(length);
    }
    EncryptPacket(KeyTable, Packet, size / Rc5BlockSize);
    DataLength = 0;
    return size;
}

std::size_t TNetProtocol::BuildRead(std::uint32_t device, std::uint8_t space, std::uint8_t bank,
                                    std::uint16_t address, std::uint16_t length) {
    return Build(device, pcRead, space, bank, address, nullptr, length);
}

std::size_t TNetProtocol::BuildWrite(std::uint32_t device, std::uint8_t space,
                                     std::uint16_t address, const std::uint8_t* data,
                                     std::uint16_t length) {
    // Build takes a null pointer to mean a request without data, so an empty write passes a real
    // address with length 0.
    static const std::uint8_t nothing = 0;
    return Build(device, pcWrite, space, 0, address, data != nullptr ? data : &nothing,
                 data != nullptr ? length : 0);
}

std::size_t TNetProtocol::BuildWriteBool(std::uint32_t device, std::uint16_t address, bool value) {
    const std::uint8_t flag = value ? 1 : 0;
    return BuildWrite(device, msParameters, address, &flag, 1);
}

std::size_t TNetProtocol::BuildWriteInt(std::uint32_t device, std::uint16_t address,
                                        std::uint16_t value) {
    std::uint8_t bytes[2];
    // High byte first: 258 is sent as 01 02.
    Put16(bytes, value);
    return BuildWrite(device, msParameters, address, bytes, sizeof bytes);
}

std::size_t TNetProtocol::BuildWriteFloat(std::uint32_t device, std::uint16_t address,
                                          float value) {
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    std::uint32_t bits;
    // The bit pattern is sent, not a converted number: 1.0 is 3F800000 in hexadecimal and goes out
    // as 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[4];
    Put32(bytes, bits);
    return BuildWrite(device, msParameters, address, bytes, sizeof bytes);
}

std::size_t TNetProtocol::BuildUpdateNetwork() {
    return Build(0, pcUpdateNetwork, 0, 0, 0, nullptr, 0);
}

std::size_t TNetProtocol::BuildCommit(std::uint32_t device) {
    return Build(device, pcCommit, 0, 0, 0, nullptr, 0);
}

int TNetProtocol::ParseReply(const std::uint8_t* reply, std::size_t count) {
    DataLength = 0;
    // NoReply is -1, which no result code can equal, since a code is a single byte from 0 to 255.
    if (reply == nullptr || count < ReplyHeadSize) return NoReply;
    const int code = reply[ReplyCodeOffset];
    if (code != prDataDump) return code;
    const std::size_t length = count - ReplyHeadSize;
    // Data that would not fit the buffer once completed to whole blocks
    // cannot be deciphered; the reply is refused rather than cut short.
    const std::size_t padded = Rc5Padded(length);
    if (padded > PacketSize) return NoReply;
    // The reply may have been received into this very buffer.
    std::memmove(Packet, reply + ReplyHeadSize, length);
    // Clears what is left of the request, so the last incomplete block is filled up with zeros
    // before deciphering.
    std::memset(Packet + length, 0, PacketSize - length);
    DecryptPacket(KeyTable, Packet, padded / Rc5BlockSize);
    // The length received is kept, not the padded one: a reply of 15 bytes has a 5-byte head and
    // gives 10 bytes of data.
    DataLength = length;
    return code;
}

// The text lies in a member buffer and is overwritten by the next call.
const char* TNetProtocol::FormatResponseError(std::uint8_t received, std::uint8_t expected) {
    std::snprintf(MessageText, sizeof MessageText,
                  "Error: response\n%02x (%s) received\n%02x (%s) expected", received,
                  ResultCodeName(received), expected, ResultCodeName(expected));
    return MessageText;
}

}  // namespace simu
