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

#include <map>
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
    // Variables that the text gives a fixed address, in text order, with the
    // address as written. Those in external RAM are equates to the linker,
    // so the stage must keep its own data clear of them.
    struct TFixed {
        std::string Name;
        std::string Address;
        bool ExternalRam = false;
    };
    std::vector<TFixed> Fixed;
};

// Name -> address text of every variable with a fixed address among the
// sources of one program.
using TFixedAddresses = std::map<std::string, std::string, std::less<>>;

// SDCC refuses an extern declaration without the address that the variable's
// definition fixes, so an extern declaration of a name in known gets it.
// Never throws on bad input: a construct that cannot be converted gives
// Ok false and the line where it stands.
TConvertResult ConvertToSdcc(std::string_view text, TSourceKind kind,
                             const TFixedAddresses& known = {});
