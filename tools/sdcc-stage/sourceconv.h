// Turns the generated 8051 C sources and the block library's texts, written
// in the Keil-like dialect of the code generator, into the syntax SDCC reads.
//
// The generator marks declarations for the two files of a device's default
// pair: "__global" starts a variable declaration (a definition in the C
// file, an extern declaration in the header), "__comment" starts a
// preprocessor line, "_at_ <address>" behind a declarator fixes the
// variable's external-RAM address. Library texts add the 8051 memory-space
// words (xdata, data, idata, pdata, code, bit), reentrant, "interrupt n",
// "using n" and the sfr / sbit declarations of the register set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TSourceKind { CFile, Header };

struct TConvertResult {
    bool Ok = true;
    // "line N: what" when Ok is false.
    std::string Error;
    // The converted text; lines and comments stay where they were.
    std::string Text;
    // Variables in external RAM that the text gives a fixed address, in text
    // order; the linker cannot see them, so the stage must keep its own data
    // clear of them.
    std::vector<std::string> FixedNames;
};

// Never throws on bad input: a construct that cannot be converted gives
// Ok false and the line where it stands.
TConvertResult ConvertToSdcc(std::string_view text, TSourceKind kind);
