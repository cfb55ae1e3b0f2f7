#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/translator/fixture.h"
#include "translator/result.h"

namespace tablestest {

// A library with one device type DEV whose interface is the given elements
// (kDeviceFace by default), a device type MOD without program, a function F
// with inputs and outputs of several types and one timer, a pulse-width
// function PW, a function V with one INT output and no timer, and the device's own channel
// parameters.
gorlixtest::TFiles TableLibrary(const std::string& deviceFace);

// Temporary area at 0x100 (clearing from 0xF0), saved area at 0x200
// (clearing from 0x1F0), channels DI 0x10, DO 0x20, AI 0x30, AO 0x40,
// NETINFOS 3, QUANT 4, a 16-byte defaults image with the saved area at
// byte 4, and the five special lists __A, __M, __S, __R, __W.
extern const char* const kDeviceFace;

// Bytes written as numbers.
std::string Bytes(std::initializer_list<int> bytes);
// A big-endian 16-bit word.
std::string Word(int value);
// text zero-padded (or cut) to width bytes.
std::string Fixed(const std::string& text, std::size_t width);

// An export run through every pass, then the tables written again into a
// folder of its own with every device's build stamp pinned, so the bytes
// do not depend on the clock.
class TTables {
  public:
    static constexpr int32_t kStamp = 0x1234;
    TTables(const gorlixtest::TFiles& library, const std::string& exportBody);

    gorlixtest::TTranslation& Run() { return FRun; }
    // Writes every table: per device the parameter table, defaults image
    // and spans, then the modem and archive tables, the transfer table and
    // the session table. pwmMask stands in for the code generator's mask.
    TResult Write(int32_t pwmMask = 0);
    bool Has(const std::string& name) const;
    std::string File(const std::string& name) const;
    const std::string& Prefix() const { return FPrefix; }

  private:
    gorlixtest::TTranslation FRun;
    gorlixtest::TTempDir FOut;
    std::string FPrefix;
};

}  // namespace tablestest
