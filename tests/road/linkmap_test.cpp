// Reading the SDCC linker's map and debug file, and the map lines written for
// the uniter.
#include "tools/sdcc-stage/linkmap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A sample of two pages. The page break falls inside XSEG, whose heading is repeated on page 2,
// and XISEG is an area of size 0.
const char kMap[] =
    "ASxxxx Linker V03.00 + NoICE + sdld,  page 1.\n"
    "Hexadecimal  [32-Bits]\n"
    "\n"
    "Area                                    Addr        Size        Decimal Bytes (Attributes)\n"
    "--------------------------------        ----        ----        ------- ----- ------------\n"
    ".  .ABS.                            00000000    00000000 =           0. bytes (ABS,CON)\n"
    "\n"
    "      Value  Global                              Global Defined In Module\n"
    "      -----  --------------------------------   ------------------------\n"
    "     000000A0  __XPAGE                            \n"
    "     00000100  _INTARRO                           a\n"
    "\n"
    "Area                                    Addr        Size        Decimal Bytes (Attributes)\n"
    "XSEG                                00000200    00000016 =          22. bytes "
    "(REL,CON,XDATA)\n"
    "\n"
    "      Value  Global                              Global Defined In Module\n"
    "D:   00000200  __ARR0                             a\n"
    "D:   00000200  G$_ARR0$0_0$0                      a\n"
    "ASxxxx Linker V03.00 + NoICE + sdld,  page 2.\n"
    "XSEG                                00000200    00000016 =          22. bytes "
    "(REL,CON,XDATA)\n"
    "D:   0000020E  ___RAMCheckByte                    a\n"
    "XISEG                               00000216    00000000 =           0. bytes "
    "(REL,CON,XDATA)\n"
    "CSEG                                000040A2    00000053 =          83. bytes "
    "(REL,CON,CODE)\n"
    "C:   000040A2  _main                              a\n";

TEST(LinkMap, ReadsAreasAndTheirSymbolsAcrossPages) {
    const std::vector<TMapArea> areas = ReadLinkMap(kMap);
    // The map has five area lines, but the repeated XSEG heading continues the same area, which
    // leaves four.
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_EQ(areas[0].Name, ".ABS.");
    EXPECT_FALSE(areas[0].IsExternalRam());
    ASSERT_EQ(areas[1].Name, "XSEG");
    EXPECT_TRUE(areas[1].IsExternalRam());
    EXPECT_EQ(areas[1].Address, 0x200u);
    EXPECT_EQ(areas[1].Size, 0x16u);
    // Two symbols come from page 1 and the third from after the page break.
    ASSERT_EQ(areas[1].Symbols.size(), 3u);
    EXPECT_EQ(areas[1].Symbols[2].Name, "___RAMCheckByte");
    EXPECT_EQ(areas[1].Symbols[2].Address, 0x20Eu);
    EXPECT_EQ(areas[3].Name, "CSEG");
    EXPECT_FALSE(areas[3].IsExternalRam());
}

TEST(DebugSymbols, JoinsTypeAndAddressRecords) {
    // S records carry the type, size and space, L records the address in hex; a symbol needs both.
    const std::vector<TDebugSymbol> symbols = ReadDebugSymbols(
        "M:a\n"
        "S:G$INTARRO$0_0$0({4}DA2d,SI:S),F,0,0\n"
        "S:Fa$Steps$0_0$0({4}DA4d,SC:U),D,0,0\n"
        "S:G$main$0_0$0({2}DF,SV:S),C,0,0\n"
        "S:G$lonely$0_0$0({2}SI:S),F,0,0\n"
        "L:G$INTARRO$0_0$0:100\n"
        "L:Fa$Steps$0_0$0:40F5\n"
        "L:G$main$0$0:40A2\n"
        "L:G$broken$0_0$0:zz\n");
    // INTARRO and Steps remain. lonely has no address record, broken has no type record and an
    // address that is not hex, and main has its type record in space C.
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].Scope, "G");
    EXPECT_EQ(symbols[0].Name, "INTARRO");
    EXPECT_EQ(symbols[0].Space, 'F');
    // The size is the number in braces, {4}.
    EXPECT_EQ(symbols[0].Size, 4u);
    EXPECT_EQ(symbols[0].Address, 0x100u);
    EXPECT_EQ(symbols[1].Scope, "Fa");
    EXPECT_EQ(symbols[1].Space, 'D');
}

// What the uniter takes from the map: the highest address of the lines with
// "X" at 2, ":" at 3 and "H" at 8.
int32_t UniterRamTop(const std::string& map) {
    std::istringstream lines(map);
    std::string line;
    int32_t top = 0;
    // In "  X:0215H" the four hex digits at 4 to 7 give 0x215. Heading lines fail the test on
    // fixed columns, and a map without a fitting line gives 0.
    while (std::getline(lines, line))
        if (line.size() > 9 && line[2] == 'X' && line[3] == ':' && line[8] == 'H')
            top = std::max(top, static_cast<int32_t>(std::stoi(line.substr(4, 4), nullptr, 16)));
    return top;
}

TEST(UniterMap, ListsExternalRamAndEndsAtTheLastByteInUse) {
    // The symbols passed in are listed first, the lower address before the higher, although they
    // are given the other way round. Those of the external RAM area follow with one leading
    // underscore removed, so __ARR0 becomes _ARR0, and the G$ entry is left out. The end line is
    // the last byte in use, 0x200 + 0x16 - 1 = 0x215; the empty XISEG gets none.
    const std::string map =
        WriteUniterMap("xa0", {{"BOOLARRP", 0x800}, {"INTARRO", 0x100}}, ReadLinkMap(kMap));
    EXPECT_EQ(map,
              "LINK MAP OF xa0\r\n\r\n"
              "  VALUE           TYPE          NAME\r\n"
              "  ----------------------------------\r\n"
              "  X:0100H         PUBLIC        INTARRO\r\n"
              "  X:0800H         PUBLIC        BOOLARRP\r\n"
              "  X:0200H         PUBLIC        _ARR0\r\n"
              "  X:020EH         PUBLIC        __RAMCheckByte\r\n"
              "  X:0215H         SYMBOL        ?XSEG?END\r\n");
    // BOOLARRP lies above the end of XSEG and so sets the top; without the passed symbols the end
    // line does.
    EXPECT_EQ(UniterRamTop(map), 0x800);
    EXPECT_EQ(UniterRamTop(WriteUniterMap("xa0", {}, ReadLinkMap(kMap))), 0x215);
}

TEST(UniterMap, AddressesPastSixteenBitsShowAsTheTop) {
    // The last byte is 0xFFF0 + 0x20 - 1 = 0x1000F, too large for the four digits of the line. It
    // must appear as FFFF; cut to 000F it would make the RAM in use look almost empty.
    TMapArea area{"XSEG", 0xFFF0, 0x20, "REL,CON,XDATA", {}};
    EXPECT_EQ(UniterRamTop(WriteUniterMap("x", {}, {area})), 0xFFFF);
}

}  // namespace
