/*
 * Checks the text the generator writes: call arguments, declarations, array buffers, the
 * per-device files and the configuration. Each test builds an export from the shared library's
 * pieces, runs the translator once through TRun, asserts that the run succeeded and then compares
 * parts of the outputs literally. Output names carry the default source's letter and the device's
 * place, so xm1.c is the program of the second device. The expected strings are exact down to line
 * ends, which are \n in sources and \r\n in the configuration and the xe files.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/translator/codegen/codegenfixture.h"

namespace {

using namespace codegentest;

// The line of the first call of fn in a source, without its line end.
std::string CallLine(const std::string& source, const std::string& fn) {
    // The leading line end ties the match to the start of a line, so the name inside another line
    // does not count. With no call the result is empty, which no expected line equals.
    std::size_t at = source.find("\n_" + fn + "(");
    if (at == std::string::npos) return "";
    std::size_t end = source.find('\n', at + 1);
    return source.substr(at + 1, end - at - 1);
}

// One constant given to one input of CONSTS. The name becomes part of the test's name, so it must
// be unique among the rows and made of letters, digits or underscores.
struct ConstantCase {
    const char* name;
    const char* pin;    // the CONSTS input that gets the value
    const char* value;  // VALUE as the export holds it
    // For S this is the text between the quotes, for the other pins the whole argument.
    const char* argument;
};

// GoogleTest finds this by the row's type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const ConstantCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixConstant : public ::testing::TestWithParam<ConstantCase> {};

// Whatever a value text holds, the program gets one literal of the
// parameter's type; texts the editor writes stay as they are.
TEST_P(GorlixConstant, PassesOneLiteralOfTheType) {
    const ConstantCase& c = GetParam();
    // Written out by hand because Block() can only link its inputs, while this parameter holds a
    // constant. The value goes in unescaped, so a row must not use < or &.
    std::string block = "<A><I>3</I><T>FUNCTION</T><F>CONSTS</F><P><I>31</I><N>" +
                        std::string(c.pin) + "</N><C>TRUE</C><V>" + c.value + "</V></P></A>";
    TRun run(TestLibrary(), Project(Device(2, "DEV", block)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;

    // The order is that of the parameters in consts.xml, not of the export. Inputs absent from the
    // export get 0, and for S the quoted "0". The row IntTrailingText thus expects
    // _CONSTS(0,12,0,0,0,"0"); in full.
    const char* pins[] = {"B", "I", "F", "T", "D", "S"};
    std::string expected = "_CONSTS(";
    for (const char* pin : pins) {
        if (pin != pins[0]) expected += ',';
        std::string argument = std::string(pin) == c.pin ? c.argument : "0";
        expected += std::string(pin) == "S" ? "\"" + argument + "\"" : argument;
    }
    EXPECT_EQ(CallLine(run.Output("xm0.c"), "CONSTS"), expected + ");");
}

// A leading zero would make an integer octal in C, so 012 becomes 12. A plain float such as 1E-5
// stays as typed, but with text behind it the number is read and written anew: 2.5e3);x( gives
// 2500.0. A value beyond the float range becomes the largest float. In strings a bare quote gets a
// backslash, a typed escape is kept, and a backslash that starts no escape is doubled: in
// C:\path\9\xg none of the three does, as 9 is no octal digit and g no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Values, GorlixConstant,
    ::testing::Values(
        ConstantCase{"BoolWord", "B", "true", "TRUE"}, ConstantCase{"BoolDigit", "B", "1", "1"},
        ConstantCase{"BoolOtherWord", "B", "yes", "0"},
        ConstantCase{"IntAsWritten", "I", "-20", "-20"},
        ConstantCase{"IntTrailingText", "I", "12abc", "12"},
        ConstantCase{"IntLeadingZero", "I", "012", "12"},
        ConstantCase{"IntNoDigits", "I", "x1", "0"}, ConstantCase{"FloatComma", "F", "1,5", "1.5"},
        ConstantCase{"FloatExponent", "F", "1E-5", "1E-5"},
        ConstantCase{"FloatWhole", "F", "60", "60"},
        ConstantCase{"FloatTrailingText", "F", "2.5e3);x(", "2500.0"},
        ConstantCase{"FloatOctalLooking", "F", "012", "12.0"},
        ConstantCase{"FloatBeyondRange", "F", "1e99", "3.4028235e+38"},
        ConstantCase{"FloatNoNumber", "F", "abc", "0"},
        ConstantCase{"TimeBcd", "T", "0730", "0x0730"},
        ConstantCase{"TimeWithPrefix", "T", "0x1f", "0x1f"},
        ConstantCase{"DateTrailingText", "D", "12;x", "0x12"},
        ConstantCase{"StringPlain", "S", "Room too warm", "Room too warm"},
        ConstantCase{"StringQuoteAndTypedQuote", "S", "say \"hi\"\\\"); x(\"",
                     "say \\\"hi\\\"\\\"); x(\\\""},
        ConstantCase{"StringTypedEscapesKept", "S", "a\\nb\\tc\\\\d\\101\\x41\\?",
                     "a\\nb\\tc\\\\d\\101\\x41\\?"},
        ConstantCase{"StringBackslashAtTheEnd", "S", "dir\\", "dir\\\\"},
        ConstantCase{"StringBackslashBeforeTheQuote", "S", "a\\\"", "a\\\""},
        ConstantCase{"StringBackslashStartingNoEscape", "S", "C:\\path\\9\\xg",
                     "C:\\\\path\\\\9\\\\xg"},
        ConstantCase{"StringLineEnd", "S", "two\nlines", "two\\nlines"},
        ConstantCase{"StringControlByte", "S", "a\x01z", "a\\001z"},
        ConstantCase{"StringCodePageLetters", "S", "\xD2\xE5\xEC\xEF", "\xD2\xE5\xEC\xEF"}),
    TRowName());

// ORPHAN sits in unit NOWHERE, while DEV has only RUN and LATER. The output array has one element,
// for the OUT of block 3 that block 4 reads; the OUT of block 4 has no reader and goes to the
// blank.
TEST(GorlixEmission, DeclaresButNeverCallsABlockOfAUnitTheDeviceDoesNotHave) {
    TRun run(TestLibrary(), Project(Device(2, "DEV", Block("ORPHAN", 3) + Step(4, 3))));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    std::string source = run.Output("xm0.c");
    for (const std::string& file : {source, run.Output("xm0.h")}) {
        EXPECT_NE(file.find("__global xdata int X3_S;\n"), std::string::npos);
        EXPECT_NE(file.find("__global xdata float FLOATARRO[1] _at_ 0x100;\n"), std::string::npos);
    }
    EXPECT_EQ(source.find("_ORPHAN("), std::string::npos);
    // Its reader is forced and reads the variable all the same.
    EXPECT_EQ(CallLine(source, "STEP"), "_STEP(FLOATARRO[0],0,&FFLOATBLANK);");
    // Block 3 has a static as well, so a call of it would show up here.
    EXPECT_EQ(CallOrder(source), "4");
}

// A1 appears twice in the export, which makes it an array of two elements; A2 has one. The text
// static is loaded before the call and stored back after it.
TEST(GorlixEmission, ArraysBlanksAndTextStatics) {
    std::string block =
        "<A><I>3</I><T>FUNCTION</T><F>ARRS</F><P><I>31</I><N>A1</N><C>TRUE</C><V>5</V></P>"
        "<P><I>32</I><N>A1</N><C>TRUE</C><V>6</V></P><P><I>33</I><N>A2</N><C>TRUE</C><V>1.5</V></P>"
        "<P><I>34</I><N>OUT</N></P><P><I>35</I><N>VAL</N></P></A>";
    TRun run(TestLibrary(), Project(Device(2, "DEV", block)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    std::string source = run.Output("xm0.c");
    // The array that is not passed still travels in its buffer; the
    // outputs nobody reads get the blank, by address or by value.
    EXPECT_NE(source.find("_ARRS_TXT = X3_TXT;\n"
                          "_ARR0[0] = 2;\n"
                          "IINTPTR = (int*)&_ARR0[1];\n*IINTPTR = 5;\n"
                          "IINTPTR = (int*)&_ARR0[3];\n*IINTPTR = 6;\n"
                          "_ARR1[0] = 1;\n"
                          "FFLOATPTR = (float*)&_ARR1[1];\n*FFLOATPTR = 1.5;\n"
                          "_ARRS(_ARR1,&IINTBLANK,IINTBLANK);\n"
                          "X3_TXT = _ARRS_TXT;\n"),
              std::string::npos)
        << source;
    // A buffer is one count byte followed by the elements: 1 + 2 * 2 = 5 bytes for the two INTs at
    // offsets 1 and 3, and 1 + 4 = 5 for the single FLOAT at offset 1.
    for (const std::string& file : {source, run.Output("xm0.h")})
        EXPECT_NE(file.find("__global xdata unsigned char _ARR0[5];\n"
                            "__global xdata unsigned char _ARR1[5];\n"
                            "__global xdata char * X3_TXT;\n"),
                  std::string::npos)
            << file;
}

// NODEF stands second, so its files carry the number 1, while the text in xe1.txt shows its net
// number 7.
TEST(GorlixEmission, DeviceTypeWithoutDefaultSourceGetsEmptyFiles) {
    TRun run(TestLibrary(), Project(Device(2, "DEV", Step(3)) +
                                    Device(4, "NODEF", "<P><I>41</I><N>DI</N></P>", 7)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    EXPECT_EQ(run.Output("xq1.c"), "");
    EXPECT_FALSE(run.Exists("xq1.h"));
    EXPECT_EQ(run.Output("xe1.txt"), "-----\r\nDevice 7 (<<NODEF>>)\r\n\r\n\r\n");
    // Its memory map still reaches the uniter, with nothing placed.
    std::string config = run.Output("x.conf.xml");
    // The searches below start at this element, so values of the DEV device before it cannot
    // satisfy them.
    std::size_t second = config.find("<T>NODEF</T>");
    ASSERT_NE(second, std::string::npos) << config;
    EXPECT_NE(config.find("<F>8000</F>\r\n<C>500</C>", second), std::string::npos);
    EXPECT_NE(config.find("<Z>0</Z>", second), std::string::npos);
    EXPECT_NE(config.find("<V>0</V>", second), std::string::npos);
    EXPECT_NE(config.find("<l>0</l>", second), std::string::npos);
}

// A device whose type has no memory map keeps its place among the devices:
// its element says that it gets no image, names it and keeps whether the
// project makes it, so the element of the device behind it stands at the
// number of that device's files, which itself is written as ever.
TEST(GorlixEmission, ADeviceWithoutMemoryMapKeepsItsPlaceInTheConfiguration) {
    const struct {
        const char* Name;
        const char* Make;  // the device's MAKE element, if any
        const char* Written;
    } rows[] = {{"made", "", "TRUE"}, {"not made", "<K>FALSE</K>", "FALSE"}};
    // The same device on its own, at place 0, is the reference for both rows: behind the NOMAP
    // device it moves to place 1 and nothing but its file numbers may change.
    TRun alone(TestLibrary(), Project(Device(4, "DEV", Step(5))));
    ASSERT_TRUE(alone.Result().Ok()) << alone.Result().Error;
    const std::string same = alone.Output("xm0.c");
    ASSERT_TRUE(same.starts_with("#include \"xm0.h\"\n")) << same;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The name holds a tab, and the configuration is expected to carry only the part before
        // it, "Io".
        const std::string module =
            "<A><I>2</I><T>DEVICE</T><F>NOMAP</F><N>Io\tPlant</N>"
            "<Y>SLAVE</Y><U>3</U>" +
            std::string(row.Make) + "</A>";
        TRun run(TestLibrary(), Project(module + Device(4, "DEV", Step(5))));
        ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
        // The device's program, numbered by its place, includes its own header.
        const std::string program = run.Output("xm1.c");
        ASSERT_TRUE(program.starts_with("#include \"xm1.h\"\n")) << program;
        // Only the first line, the include of the numbered header, may differ, so the comparison
        // starts at the first line end.
        EXPECT_EQ(program.substr(program.find('\n')), same.substr(same.find('\n')));
        EXPECT_EQ(run.Output("xe0.txt"), "-----\r\nDevice 3 (<<NOMAP>>)\r\n\r\n\r\n");
        const std::string config = run.Output("x.conf.xml");
        const std::string head = "<?xml version='1.0' encoding='Windows-1251' ?>\r\n<r>";
        const std::string first =
            "\r\n<D>\r\n<T>NOMAP</T>\r\n<N>SLAVE</N>\r\n<U>3</U>\r\n<F>0</F>\r\n<C>0</C>\r\n"
            "<K>0</K>\r\n<R>0</R>\r\n<A>0</A>\r\n<G>0</G>\r\n<H>0</H>\r\n<Q>0</Q>\r\n<I>0</I>\r\n"
            "<j>0</j>\r\n<M>0</M>\r\n<O>1</O>\r\n<W>0</W>\r\n<Y>0</Y>\r\n<P>1</P>\r\n"
            "<J>ffffffff</J>\r\n<D>ffffffff</D>\r\n<Z>0</Z>\r\n<E>0</E>\r\n<B>0</B>\r\n<V>0</V>\r\n"
            "<S>0</S>\r\n<l>0</l>\r\n<s>0</s>\r\n<X>0</X>\r\n<L>" +
            std::string(row.Written) + "</L>\r\n<n>Io</n>\r\n<i>TRUE</i></D>";
        const std::string written = alone.Output("x.conf.xml");
        ASSERT_TRUE(written.starts_with(head)) << written;
        // The whole file is compared: the NOMAP element is put in right after the root tag, and
        // all that follows must equal the configuration of the lone device byte for byte.
        EXPECT_EQ(config, head + first + written.substr(head.size())) << config;
    }
}

// The outputs of a device and the count they should lead to. An empty channel list is a device
// without blocks or terminals.
struct PulseCase {
    const char* name;
    std::vector<std::pair<int, const char*>> channels;  // DO index, function feeding it
    const char* count;                                  // PWMsCount, nullptr for none
};

void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixPulseWidth : public ::testing::TestWithParam<PulseCase> {};

// An output of type PWM counts when it feeds channel 0, 2, 4 or 6 of DO. In TwoPairs channels 0
// and 6 count and channel 4 does not, since its type is PWM2, so the result is 2. Channel 3 is odd
// and channel 8 lies past the fourth pair.
TEST_P(GorlixPulseWidth, CountsThePairsOfTheFirstFourPulseWidthChannels) {
    const PulseCase& c = GetParam();
    std::string body;
    std::string device;
    int id = 10;
    for (auto [channel, fn] : c.channels) {
        body += Block(fn, id);
        int par = 200 + channel;
        // Each channel takes a device parameter linked from the block's OUT and an element that
        // ties this parameter to the channel. For {2, "PWMOUT"} block 10 feeds parameter 202 from
        // 103, with 2 as the channel. The numbers from 200 up stay clear of the blocks' own
        // parameters, which start at 101.
        device += "<P><I>" + std::to_string(par) + "</I><N>DO</N><P>" +
                  std::to_string(id * 10 + 3) + "</P><B>" + std::to_string(id) +
                  "</B></P><E><L>DO</L><D>" + std::to_string(channel) + "</D><P>" +
                  std::to_string(par) + "</P></E>";
        ++id;
    }
    TRun run(TestLibrary(), Project(Device(2, "DEV", body + device)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    for (const char* file : {"xm0.c", "xm0.h"}) {
        std::string source = run.Output(file);
        // Without a pair the name must be absent altogether; a count of 0 would fail here.
        if (c.count == nullptr) {
            EXPECT_EQ(source.find("PWMsCount"), std::string::npos) << file;
        } else {
            std::string lines = std::string("__comment #define PWMsCount ") + c.count +
                                "\n__global xdata struct TPWMConfig PWMConfigs[" + c.count + "];\n";
            EXPECT_NE(source.find(lines), std::string::npos) << file << "\n" << source;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GorlixPulseWidth,
    ::testing::Values(PulseCase{"NoTerminals", {}, nullptr},
                      PulseCase{"OtherOutputOnly", {{0, "STEP"}}, nullptr},
                      PulseCase{"SingleChannelPulseAlone", {{0, "PWM2OUT"}}, nullptr},
                      PulseCase{"PairOnEvenChannel", {{2, "PWMOUT"}}, "1"},
                      PulseCase{"OddChannelIsNoPair", {{3, "PWMOUT"}}, nullptr},
                      PulseCase{"TwoPairs", {{0, "PWMOUT"}, {6, "PWMOUT"}, {4, "PWM2OUT"}}, "2"},
                      PulseCase{"PairBeyondTheFourth", {{8, "PWMOUT"}}, nullptr}),
    TRowName());

// The root element is expected on one line with nothing inside and no line end behind it.
TEST(GorlixEmission, ConfigurationWithoutDevicesIsStillWritten) {
    TRun run(TestLibrary(), Project(""));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    EXPECT_EQ(run.Output("x.conf.xml"),
              "<?xml version='1.0' encoding='Windows-1251' ?>\r\n<r></r>");
}

}  // namespace
