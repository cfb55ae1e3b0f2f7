/*
 * Plays the controllers' end of the packet exchange: it deciphers a request, carries it out on a
 * fixture memory and builds the reply bytes. The constructor expands the password into a key
 * table, which the later deciphering and enciphering share. A request goes through DecodeHeader
 * first, then DataSize tells how many data bytes follow, DecipherData turns those into plain
 * bytes, and Answer acts on the result. Answer expects data that is already deciphered, but
 * enciphers the data of a read reply itself.
 */
#include "tools/gateway/controllerside.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

using namespace simu;

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
    // The copy through memcpy works for a field at any offset, aligned or not. The bytes 00 00 01
    // 02 give 258.
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return ntohl(v);
}

std::uint16_t Get16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return ntohs(v);
}

const char* CommandName(std::uint8_t command) {
    switch (command) {
        case pcRead:
            return "read";
        case pcWrite:
            return "write";
        case pcUpdateNetwork:
            return "update-network";
        case pcCommit:
            return "commit";
        default:
            return "unknown";
    }
}

}  // namespace

std::string DescribeRequest(const TRequest& r) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "device=%u command=%u(%s) space=%u bank=%u address=0x%04x length=%u",
                  static_cast<unsigned>(r.Device), r.Command, CommandName(r.Command), r.Space,
                  r.Bank, r.Address, r.Length);
    return line;
}

TControllerSide::TControllerSide(std::string_view password) {
    // Places after the end of a short password stay zero from the member's initializer, and those
    // zeros take part in both the key and the header comparison.
    for (std::size_t i = 0; i < password.size() && i < PacketKeySize && password[i] != '\0'; ++i)
        Password[i] = static_cast<std::uint8_t>(password[i]);
    Rc5ExpandKey(ControllerCipher, {Password, PacketKeySize}, KeyTable);
}

TControllerSide::~TControllerSide() {
    // The key table is wiped along with the password because it alone is enough to decipher the
    // traffic.
    WipeSecret(Password, sizeof Password);
    WipeSecret(KeyTable, sizeof KeyTable);
}

bool TControllerSide::DecodeHeader(const std::uint8_t* raw, TRequest& request) const {
    std::uint8_t plain[TRequestHeader::Size];
    // Deciphering works in place, so it is done on a copy and the caller's raw bytes stay as
    // received.
    std::memcpy(plain, raw, sizeof plain);
    Rc5Decrypt(ControllerCipher, KeyTable, plain, sizeof plain / Rc5BlockSize);
    // Every byte is compared so that the time taken says nothing of the match.
    std::uint8_t differ = 0;
    // Differences gather by OR, so one mismatch cannot be cancelled by a later byte: 0x41 against
    // 0x43 leaves 0x02 set for good.
    for (std::size_t i = 0; i < PasswordSize; ++i)
        differ |= plain[TRequestHeader::Password + i] ^ Password[i];
    if (differ == 0) {
        request.Device = Get32(plain + TRequestHeader::Device);
        request.Command = plain[TRequestHeader::Command];
        request.Space = plain[TRequestHeader::Space];
        request.Bank = plain[TRequestHeader::Bank];
        request.Address = Get16(plain + TRequestHeader::Address);
        request.Length = Get16(plain + TRequestHeader::Length);
    }
    // The deciphered header holds the password in plain form, so it is wiped whether or not it
    // matched.
    WipeSecret(plain, sizeof plain);
    return differ == 0;
}

std::size_t TControllerSide::DataSize(const TRequest& request) {
    return request.Command == pcWrite ? Rc5Padded(request.Length) : 0;
}

void TControllerSide::DecipherData(std::uint8_t* data, std::size_t size) const {
    // The cipher takes a count of blocks. The division rounds down, so bytes beyond the last whole
    // block would stay enciphered.
    Rc5Decrypt(ControllerCipher, KeyTable, data, size / Rc5BlockSize);
}

std::vector<std::uint8_t> TControllerSide::CodeOnly(std::uint8_t code) {
    std::vector<std::uint8_t> reply(ReplyHeadSize, 0);
    reply[ReplyCodeOffset] = code;
    return reply;
}

std::vector<std::uint8_t> TControllerSide::Answer(const TRequest& request, const std::uint8_t* data,
                                                  TFixtureMemory& memory) const {
    switch (request.Command) {
        case pcRead: {
            // Checked before the read so that an absent device and a refused range give different
            // codes.
            if (!memory.HasDevice(request.Device)) return CodeOnly(prRetranslationFail);
            // Sized for whole blocks and zero-filled: the read fills Length bytes and the rest
            // remains zero padding, which is enciphered with the data.
            std::vector<std::uint8_t> reply(ReplyHeadSize + Rc5Padded(request.Length), 0);
            if (!memory.Read(request.Device, request.Space, request.Bank, request.Address,
                             request.Length, reply.data() + ReplyHeadSize))
                return CodeOnly(prBadCommand);
            reply[ReplyCodeOffset] = prDataDump;
            // Enciphering starts after the head, so the client can read the result code without
            // the key.
            Rc5Encrypt(ControllerCipher, KeyTable, reply.data() + ReplyHeadSize,
                       (reply.size() - ReplyHeadSize) / Rc5BlockSize);
            return reply;
        }
        case pcWrite:
            // Device 0 is refused as a bad command whether or not the memory has it; the other
            // devices must exist.
            if (request.Device == 0 || !memory.HasDevice(request.Device))
                return CodeOnly(request.Device == 0 ? prBadCommand : prRetranslationFail);
            // Length, not the padded size, is passed on, so padding bytes are not stored.
            if (!memory.Write(request.Device, request.Space, request.Bank, request.Address, data,
                              request.Length))
                return CodeOnly(prBadCommand);
            return CodeOnly(prSuccess);
        // Accepted for device 0 alone, the reverse of commit below, and answered without touching
        // the memory.
        case pcUpdateNetwork:
            return CodeOnly(request.Device == 0 ? prSuccess : prBadCommand);
        case pcCommit:
            if (request.Device == 0) return CodeOnly(prBadCommand);
            return CodeOnly(memory.HasDevice(request.Device) ? prSuccess : prRetranslationFail);
        default:
            return CodeOnly(prUnknownCommand);
    }
}
