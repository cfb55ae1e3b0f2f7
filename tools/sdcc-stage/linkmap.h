// What the stage takes from the SDCC linker's outputs, and the linker map it
// hands on to the uniter.
//
// The linker map ".map" lists each area with its place, size and attributes
// and the global symbols inside it; the debug file ".cdb" gives every
// variable's memory space, size and address. Variables that the sources
// place at a fixed address are equates to the linker: they stand in no
// area, so the map alone cannot show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TMapSymbol {
    std::string Name;  // as the linker spells it (C names with a leading "_")
    uint32_t Address = 0;
};

struct TMapArea {
    std::string Name;
    uint32_t Address = 0;
    uint32_t Size = 0;
    std::string Attributes;  // "REL,CON,XDATA"
    std::vector<TMapSymbol> Symbols;

    bool IsExternalRam() const;
};

// Areas in map order; an area that the map lists on several pages appears
// once. Lines it does not understand are passed over.
std::vector<TMapArea> ReadLinkMap(std::string_view text);

struct TDebugSymbol {
    std::string Scope;  // "G" for globals, "F<module>" for file statics, "L<function>" for locals
    std::string Name;   // the C name
    char Space = 0;     // 'F' for external RAM
    uint32_t Size = 0;
    uint32_t Address = 0;
};

// The symbols of the ".cdb" that have both a type record and an address.
std::vector<TDebugSymbol> ReadDebugSymbols(std::string_view text);

struct TRamVariable {
    std::string Name;
    uint32_t Address = 0;
};

// The linker map for the uniter: one line "  X:aaaaH  PUBLIC  name" per
// variable in external RAM (the fixed ones and those of the linker's
// external-RAM areas), and for each such area a line for its last byte, so
// that the highest "X:" address is the top of the RAM in use. CR LF line
// ends.
std::string WriteUniterMap(std::string_view title, const std::vector<TRamVariable>& fixed,
                           const std::vector<TMapArea>& areas);
