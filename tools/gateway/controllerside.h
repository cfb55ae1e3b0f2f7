#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/netprotocol/netprotocol.h"
#include "tools/gateway/fixturememory.h"

// The controllers' end of the packet cipher. A client stores each block
// big-endian after reading it little-endian, so this end reads big-endian
// and stores little-endian, in both directions: a request deciphered here
// gives the client's plain bytes, and reply data enciphered here deciphers
// to the plain data at the client.
constexpr simu::TRc5Settings ControllerCipher{10, simu::TWordOrder::BigEndian,
                                              simu::TWordOrder::BigEndian,
                                              simu::TWordOrder::LittleEndian, 0};

struct TRequest {
    std::uint32_t Device = 0;
    std::uint8_t Command = 0;
    std::uint8_t Space = 0;
    std::uint8_t Bank = 0;
    std::uint16_t Address = 0;
    std::uint16_t Length = 0;
};

// One line describing a deciphered request, for the log (no password in it).
std::string DescribeRequest(const TRequest& request);

class TControllerSide {
  public:
    // Keeps the first 8 characters of the password (up to an embedded zero).
    explicit TControllerSide(std::string_view password);
    ~TControllerSide();
    TControllerSide(const TControllerSide&) = delete;
    TControllerSide& operator=(const TControllerSide&) = delete;

    // Deciphers a 24-byte header. False, leaving `request` as it was, when the
    // header does not carry this side's password (or was keyed by another).
    bool DecodeHeader(const std::uint8_t* raw, TRequest& request) const;

    // Number of bytes that follow the header of a request (whole blocks).
    static std::size_t DataSize(const TRequest& request);

    // Deciphers DataSize bytes of request data in place.
    void DecipherData(std::uint8_t* data, std::size_t size) const;

    // Carries out a request on the memory and returns the reply: the 5-byte
    // head with the result code and, for a read, the data enciphered in whole
    // blocks. `data` holds DataSize(request) deciphered bytes.
    std::vector<std::uint8_t> Answer(const TRequest& request, const std::uint8_t* data,
                                     TFixtureMemory& memory) const;

    // A reply that carries only a result code.
    static std::vector<std::uint8_t> CodeOnly(std::uint8_t code);

  private:
    std::uint8_t Password[simu::PasswordSize] = {};
    std::uint32_t KeyTable[simu::PacketKeyWords] = {};
};
