// The conversion of the generator's Keil-like dialect into SDCC's syntax.
#include "tools/sdcc-stage/sourceconv.h"

#include <gtest/gtest.h>

namespace {

// One conversion row. Expected is the whole output and is compared byte for byte, so a row also
// pins spacing, tabs and line ends, not just the translated words.
struct TCase {
    // Becomes part of the registered test name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* Name;
    // The same declaration converts differently by kind: "__global xdata int a[2] = {1, 2};" keeps
    // its initializer in a C file, but in a header turns into an extern declaration without one.
    TSourceKind Kind;
    const char* Input;
    const char* Expected;
};

// The address goes directly behind a memory space that leads the declaration, but in front of the
// type when the space stands later, as the KeilPlacementAfterType and MemorySpaceBehindType rows
// show. An sbit on a register needs that register's sfr in the same text: P1 at 0x90 with bit 3
// gives 0x93. Rows whose Expected equals Input guard text that must pass through untouched, such
// as comments, strings, member names and include names.
const TCase kCases[] = {
    {"GlobalInC", TSourceKind::CFile, "__global xdata int X12_state;\n",
     "__xdata int X12_state;\n"},
    {"GlobalInHeaderIsExtern", TSourceKind::Header, "__global xdata int X12_state;\n",
     "extern __xdata int X12_state;\n"},
    {"FixedArrayInC", TSourceKind::CFile, "__global xdata int INTARRO[2] _at_ 0x100;\n",
     "__xdata __at(0x100) int INTARRO[2];\n"},
    {"FixedArrayInHeaderKeepsAddress", TSourceKind::Header,
     "__global xdata struct Timers ReserveTimeStructs[3] _at_ 0x4a0;\n",
     "extern __xdata __at(0x4a0) struct Timers ReserveTimeStructs[3];\n"},
    {"CommentMarkerLeavesDirective", TSourceKind::CFile, "__comment #define INTCOUNTO\t2\n",
     "#define INTCOUNTO\t2\n"},
    {"CommentMarkerInHeader", TSourceKind::Header, "  __comment  #define _TimesCount 3\n",
     "  #define _TimesCount 3\n"},
    {"HeaderDropsInitializer", TSourceKind::Header, "__global xdata int a[2] = {1, 2};\n",
     "extern __xdata int a[2];\n"},
    {"CKeepsInitializer", TSourceKind::CFile, "__global xdata int a[2] = {1, 2};\n",
     "__xdata int a[2] = {1, 2};\n"},
    {"KeilPlacementAfterType", TSourceKind::CFile,
     "xdata volatile unsigned char _Tick _at_ 0x138;\n",
     "__xdata __at(0x138) volatile unsigned char _Tick;\n"},
    {"TwoDimensionalFixed", TSourceKind::CFile, "xdata char _Display[2][16] _at_ 0x140;\n",
     "__xdata __at(0x140) char _Display[2][16];\n"},
    {"MemorySpaceBehindType", TSourceKind::CFile, "unsigned char xdata buf[4] _at_ 0x8000;\n",
     "__at(0x8000) unsigned char __xdata buf[4];\n"},
    {"StaticCodeTable", TSourceKind::CFile, "static code unsigned char t[2] = {1, 2};\n",
     "static __code unsigned char t[2] = {1, 2};\n"},
    {"PointerInExternalRam", TSourceKind::CFile, "extern unsigned char * xdata BBOOLPTR;\n",
     "extern unsigned char * __xdata BBOOLPTR;\n"},
    {"InterruptAndBank", TSourceKind::CFile, "void t0(void) interrupt 1 using 2 { }\n",
     "void t0(void) __interrupt(1) __using(2) { }\n"},
    {"Reentrant", TSourceKind::CFile, "int f(int a) reentrant;\n", "int f(int a) __reentrant;\n"},
    {"BitVariable", TSourceKind::CFile, "bit flag;\n", "__bit flag;\n"},
    {"Sfr", TSourceKind::CFile, "sfr P1 = 0x90;\n", "__sfr __at(0x90) P1;\n"},
    {"SbitOnKnownRegister", TSourceKind::CFile, "sfr P1 = 0x90;\nsbit LED = P1 ^ 3;\n",
     "__sfr __at(0x90) P1;\n__sbit __at(0x93) LED;\n"},
    {"SbitAbsolute", TSourceKind::CFile, "sbit EA2 = 0xAF;\n", "__sbit __at(0xAF) EA2;\n"},
    {"WordsInsideCommentsAndStringsStay", TSourceKind::CFile,
     "/* xdata _at_ 1 */ char *s = \"code data\"; // bit __global\n",
     "/* xdata _at_ 1 */ char *s = \"code data\"; // bit __global\n"},
    {"LongerNamesStay", TSourceKind::CFile, "int xdata_count, mydata, code2;\n",
     "int xdata_count, mydata, code2;\n"},
    {"MemberNamesStay", TSourceKind::CFile, "void f(void) { s.data = p->code; }\n",
     "void f(void) { s.data = p->code; }\n"},
    {"KeywordsInMacroBody", TSourceKind::CFile, "#define DI(n) (*(xdata char *)(0x100 + (n)))\n",
     "#define DI(n) (*(__xdata char *)(0x100 + (n)))\n"},
    {"IncludeNameStays", TSourceKind::CFile, "#include \"code.h\"\n#include <data.h>\n",
     "#include \"code.h\"\n#include <data.h>\n"},
    {"ComparisonIsNoInitializer", TSourceKind::Header,
     "#define X 1\nint f(int a) { if (a == 1) { return 2; } return a; }\n",
     "#define X 1\nint f(int a) { if (a == 1) { return 2; } return a; }\n"},
    {"CrLfKept", TSourceKind::CFile, "__global xdata int a _at_ 0x10;\r\n",
     "__xdata __at(0x10) int a;\r\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

// The parameterized tests register under "Cases/SourceConversion", so the plain TEST cases further
// down can use the same suite name without clashing with this fixture.
class SourceConversion : public testing::TestWithParam<TCase> {};

TEST_P(SourceConversion, GivesSdccSyntax) {
    const TCase& c = GetParam();
    const TConvertResult result = ConvertToSdcc(c.Input, c.Kind);
    // Stops here on a refused text, so the failure shows the converter's own message instead of a
    // text difference.
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Text, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceConversion, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Has no kind because each row is converted as a C file. Error is the complete message, not just
// its start.
struct TBadCase {
    const char* Name;
    const char* Input;
    const char* Error;
};

const TBadCase kBadCases[] = {
    {"AtWithoutAddress", "int x\n_at_ ;", "line 2: _at_ without an address"},
    {"AtOutsideDeclaration", "_at_ 0x10;", "line 1: _at_ outside a declaration"},
    {"TwoDeclaratorsOneAddress", "xdata int a, b _at_ 0x10;",
     "line 1: a fixed address needs a declaration of its own"},
    {"CommentMarkerInsideLine", "int a; __comment #define X 1\n",
     "line 1: __comment must start a line"},
    {"GlobalInsideDeclaration", "int __global a;", "line 1: __global must start a declaration"},
    {"SbitOnUnknownRegister", "sbit LED = P2 ^ 1;",
     "line 1: the address of sbit LED is not known here"},
    {"SfrWithoutValue", "\nsfr P1;", "line 2: cannot read the sfr declaration"},
};

void PrintTo(const TBadCase& c, std::ostream* os) {
    *os << c.Name;
}

class BadSourceConversion : public testing::TestWithParam<TBadCase> {};

TEST_P(BadSourceConversion, NamesTheLine) {
    const TConvertResult result = ConvertToSdcc(GetParam().Input, TSourceKind::CFile);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSourceConversion, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SourceConversion, ReportsFixedVariablesWithTheirSpace) {
    const TConvertResult result = ConvertToSdcc(
        "__global xdata int INTARRO[2] _at_ 0x100;\n"
        "code unsigned char tab[2] _at_ 0x5000 = {1, 2};\n"
        "int plain _at_ (0x10 + 2);\n",
        TSourceKind::CFile);
    ASSERT_TRUE(result.Ok) << result.Error;
    // Must be an ASSERT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(result.Fixed.size(), 3u);
    EXPECT_EQ(result.Fixed[0].Name, "INTARRO");
    EXPECT_EQ(result.Fixed[0].Address, "0x100");
    EXPECT_TRUE(result.Fixed[0].ExternalRam);
    EXPECT_EQ(result.Fixed[1].Name, "tab");
    // A variable in code space is listed as well, but not as external RAM. The initializer behind
    // its address does not disturb the entry.
    EXPECT_FALSE(result.Fixed[1].ExternalRam);
    // The address is kept as the source spells it, parentheses included, and is not evaluated to
    // 0x12.
    EXPECT_EQ(result.Fixed[2].Address, "(0x10 + 2)");
    // A declaration that names no memory space counts as external RAM.
    EXPECT_TRUE(result.Fixed[2].ExternalRam);
}

// A header's extern declaration must carry the address that another text
// gives the variable, or SDCC refuses the pair.
TEST(SourceConversion, ExternDeclarationGetsTheKnownAddress) {
    // Names map to address text. _INNUM is left out on purpose, so its declaration has to come
    // through without an address.
    const TFixedAddresses known = {{"DI", "0x100"}, {"_Tick", "0x138"}};
    // In the _Tick line volatile precedes xdata, so the address lands in front of volatile. The
    // last line has a parameter that shares the name DI, and it must not receive the variable's
    // address.
    const TConvertResult result = ConvertToSdcc(
        "extern xdata unsigned char DI[8];\nextern xdata unsigned char _INNUM;\n"
        "extern volatile xdata unsigned char _Tick;\nvoid f(unsigned char DI);\n",
        TSourceKind::Header, known);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Text,
              "extern __xdata __at(0x100) unsigned char DI[8];\n"
              "extern __xdata unsigned char _INNUM;\n"
              "extern __at(0x138) volatile __xdata unsigned char _Tick;\n"
              "void f(unsigned char DI);\n");

    // An address written before the type would apply to both A and DI, though only DI has one, so
    // the shared declaration is refused.
    const TConvertResult shared =
        ConvertToSdcc("extern xdata unsigned char A, DI[8];\n", TSourceKind::CFile, known);
    EXPECT_FALSE(shared.Ok);
    EXPECT_EQ(shared.Error, "line 1: DI has a fixed address: declare it on its own");
}

// Every prefix of a generated text converts without a crash, and a
// truncated literal or comment is left for the compiler to report.
TEST(SourceConversion, PrefixesOfAGeneratedTextAreSafe) {
    // Mixes directives, a placed array, a comment, an escaped quote, sfr, sbit and an interrupt
    // function, so that the cuts fall inside each of these, including right behind the backslash
    // in the string.
    const std::string text =
        "#include \"xa0.h\"\n__comment #define INTCOUNTO\t2\n"
        "__global xdata int INTARRO[2] _at_ 0x100;\n/* note */ char *s = \"a\\\"b\";\n"
        "sfr P1 = 0x90;\nsbit LED = P1 ^ 3;\nvoid t(void) interrupt 1 { }\n";
    // The bound is inclusive, so both the empty text and the complete one are converted.
    for (size_t n = 0; n <= text.size(); ++n) {
        const TConvertResult result = ConvertToSdcc(text.substr(0, n), TSourceKind::Header);
        // Either outcome is accepted, because a cut can leave half a declaration. A refusal must
        // still name a line: rfind with position 0 matches only at the very start of the message.
        if (!result.Ok) {
            EXPECT_EQ(result.Error.rfind("line ", 0), 0u) << result.Error;
        }
    }
}

}  // namespace
