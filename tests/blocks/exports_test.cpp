/*
 * Checks what the block libraries offer to a loader: the exact set of symbols each one exports,
 * and how each keeps the configuration stream given to set_Config. The export test runs nm on a
 * library file and compares the names found with a table, in both directions. The other tests look
 * up set_Config and Configuration in loaded libraries, swap streams, and judge by the variable
 * itself or by block outputs what was kept or read. Streams are shared by pointer, so a test that
 * swaps one must mind how long it stays open.
 */
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/blocks/blockharness.h"
#include "tests/support/runprogram.h"

namespace {

// The names in the dynamic symbol table of a library that it defines,
// C++ names shown with their parameter types; empty when nm failed.
std::set<std::string> DefinedNames(const std::string& path) {
    // Without nm's own demangling a symbol contains no spaces, which is what lets the last space
    // on a line mark the start of the name.
    TProgramRun run = RunProgram({NM_PROGRAM, "-D", "--defined-only", path});
    if (run.ExitCode != 0) return {};
    std::istringstream lines(run.Stdout);
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::string name = line.substr(line.find_last_of(' ') + 1);
        // The linker's own bounds of a named section (coverage
        // instrumentation makes such sections) are not the library's names.
        if (name.starts_with("__start_") || name.starts_with("__stop_")) continue;
        int status = 0;
        // Plain C names are not mangled, so the call returns null and they stay as they are. A
        // successful result is allocated with malloc and must be released with free.
        if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
            name = plain;
            std::free(plain);
        }
        names.insert(name);
    }
    return names;
}

// Names must be spelled as DefinedNames returns them. A C function and a C++ function of the same
// name are separate entries, such as _PDDP_S and _PDDP_S(float, bool, float*, float, float,
// float).
struct TExportRow {
    const char* Library;
    std::set<std::string> Names;
};

// The lists are complete, not a minimum: adding, removing or renaming an export, or changing the
// parameter types of a C++ one, needs a matching change here.
const TExportRow kExports[] = {
    {"mopleth.so",
     {"set_Config",
      "Configuration",
      "_FILTER_SIM",
      "_FILTERF_SIM",
      "_GAIN_SIM",
      "_INTEGRATOR_SIM",
      "_INTEGRATOR2_SIM",
      "_DIFIDEAL_SIM",
      "_LAG2_SIM",
      "_TIMEDELAY_SIM",
      "_DEADZONE_SIM(void*, void*, void*)",
      "_SATURATION_SIM(void*, void*, void*)",
      "_P",
      "_PDD_SIM",
      "_PDD_V_SIM",
      "_PID_SIM",
      "_PID_V_SIM",
      "_PID2_SIM",
      "_PID2_V_SIM",
      "_PID2AOOVR",
      "_IREG_SIM",
      "_PILOOP_SIM",
      "_PDDP_SIM",
      "_PDDP_V_SIM",
      "_PDD_XN_1",
      "_PDD_YD1N_1",
      "_PDD_YAN_1",
      "_PDD_V_XN_1",
      "_PDD_V_YD1N_1",
      "_PDD_V_YAN_1",
      "_PDDP_S",
      "_PD_S",
      "_PIDP_SIM",
      "_PIDP_V_SIM",
      "_PIP_SIM",
      "_PDDP_S_V",
      "_PDM",
      "_PDDP_S(float, bool, float*, float, float, float)",
      "_PD_S(float, unsigned char, float*, float, float)",
      "_PDDP_S_XN_1",
      "_PDDP_S_YD1N_1",
      "_PDDP_S_YAN_1",
      "_PDDP_S_V_XN_1",
      "_PDDP_S_V_YD1N_1",
      "_PDDP_S_V_YAN_1",
      "_PDM_SUM",
      "_PDM_DELAY",
      "_PD_S_XN_1"}},
    {"quivane.so",
     {"set_Config",
      "Configuration",
      "_HEATINGPLAN_SIM",
      "_STRAIGHTWATERCORR_SIM",
      "_OSS_SIM",
      "_RATE_SIM",
      "_PREACT_SIM",
      "_SPCORRECTCALENDAR_SIM",
      "_SPDAYCORRECTION_SIM",
      "_PROGRAM_SIM",
      "_SETBOOL_SIM",
      "_SETAN_SIM",
      "_SETINT_SIM",
      "_SETTIME_SIM",
      "_SETDATE_SIM",
      "_DAILYSET_SIM",
      "_WEEKLYSET_SIM",
      "_WKTIMESET_SIM",
      "_DATESET_SIM",
      "_BUTTON_SIM",
      "_STATVARA_SIM",
      "_STATVARB_SIM",
      "_STATVARI_SIM",
      "_TOMINLIMIT_SIM",
      "_TIMETOMINUTES_SIM",
      "_DATETODM_SIM"}},
    {"brantol.so", {"set_Config", "Configuration", "_PULSESFLUS_SIM"}},
};

// GoogleTest finds this overload when it prints a parameter; without it the output would show the
// raw bytes of the row.
void PrintTo(const TExportRow& row, std::ostream* os) {
    *os << row.Library;
}

class TExportsTest : public ::testing::TestWithParam<TExportRow> {};

TEST_P(TExportsTest, ExportsExactlyItsNames) {
    const TExportRow& row = GetParam();
    std::set<std::string> found = DefinedNames(SimulatorFile(row.Library));
    // Stops here when nothing was read, as otherwise every expected name would be reported missing
    // and hide the real cause.
    ASSERT_FALSE(found.empty()) << "nm could not read " << row.Library;
    std::vector<std::string> missing, extra;
    // set_difference needs both ranges sorted the same way, which iterating a std::set guarantees.
    std::set_difference(row.Names.begin(), row.Names.end(), found.begin(), found.end(),
                        std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), row.Names.begin(), row.Names.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "not to be exported: " << ::testing::PrintToString(extra);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TExportsTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) {
                             std::string name = info.param.Library;
                             // Cuts off ".so", since a dot is not allowed in a test name.
                             return name.substr(0, name.find('.'));
                         });

using TConfigEntryTest = TBlocksTest;

// set_Config keeps the stream and hands it back; a second call replaces it.
TEST_F(TConfigEntryTest, SetConfigKeepsAndReplacesTheStream) {
    for (TBlockLibrary* library : {FMopleth.get(), FQuivane.get(), FBrantol.get()}) {
        auto setConfig =
            reinterpret_cast<std::FILE* (*)(std::FILE*)>(library->Symbol("set_Config"));
        // Configuration is a variable of type FILE*, so its symbol address is a FILE**. Reading
        // through it shows the library's current stream without calling any block.
        auto configuration = static_cast<std::FILE**>(library->Symbol("Configuration"));
        ASSERT_TRUE(setConfig && configuration);
        // The fixture has already handed over its own stream, so the later checks see a real
        // replacement.
        EXPECT_EQ(*configuration, FClock.Stream());
        TSimClock other;
        EXPECT_EQ(setConfig(other.Stream()), other.Stream());
        EXPECT_EQ(*configuration, other.Stream());
        // Null must be accepted and stored like any other stream. Coming last, it also leaves the
        // library without a pointer to the stream of other, which is destroyed at the end of this
        // pass.
        EXPECT_EQ(setConfig(nullptr), nullptr);
        EXPECT_EQ(*configuration, nullptr);
    }
}

// An engine may load the libraries into the global scope; each library must
// still keep its own stream.
TEST(ConfigEntry, LibrariesLoadedGloballyKeepTheirOwnStream) {
    // The clocks are declared before the libraries and are therefore destroyed after them.
    TSimClock first, second;
    // Both libraries define Configuration and set_Config. If their own references were bound
    // through the global scope, the one loaded second would use the first one's variable, and
    // second's stream would end up in mopleth.
    TBlockLibrary mopleth("mopleth.so", first.Stream(), true);
    TBlockLibrary quivane("quivane.so", second.Stream(), true);
    auto mConfiguration = static_cast<std::FILE**>(mopleth.Symbol("Configuration"));
    auto qConfiguration = static_cast<std::FILE**>(quivane.Symbol("Configuration"));
    ASSERT_TRUE(mConfiguration && qConfiguration);
    EXPECT_EQ(*mConfiguration, first.Stream());
    EXPECT_EQ(*qConfiguration, second.Stream());
}

// The record cut after each of its bytes, and no stream at all: a field the
// stream cannot deliver whole reads as 0, and the fields before it are read.
TEST_F(TConfigEntryTest, FieldsOfACutRecordReadAsZero) {
    // Four-byte fields, low byte first: the cycle time at 0, the time 0x1230 at 4, the date 0x2512
    // at 12 and the weekday 3 at 16. The bytes at 8 are filler that no check below looks at.
    const unsigned char record[20] = {0x00, 0x00, 0x00, 0x3F,  // 0.5 s
                                      0x30, 0x12, 0,    0,    0xAA, 0xBB, 0xCC, 0xDD,
                                      0x12, 0x25, 0,    0,    3,    0,    0,    0};
    using TSetConfig = std::FILE* (*)(std::FILE*);
    auto setConfig = reinterpret_cast<TSetConfig>(FMopleth->Symbol("set_Config"));
    auto setQuivaneConfig = reinterpret_cast<TSetConfig>(FQuivane->Symbol("set_Config"));
    ASSERT_TRUE(setConfig && setQuivaneConfig);
    // -1 stands for no stream, 0 for an empty one and 20 for the whole record.
    for (int length = -1; length <= 20; ++length) {
        std::FILE* stream = nullptr;
        if (length >= 0) {
            stream = std::tmpfile();
            ASSERT_TRUE(stream);
            std::fwrite(record, 1, std::size_t(length), stream);
            // Pushes the bytes from the buffer into the file. The position is left at the end, so
            // the values expected below also require the libraries to go back to the start before
            // reading.
            std::fflush(stream);
        }
        setConfig(stream);
        setQuivaneConfig(stream);
        // The scaled integrator's first output from x = 1, T = 1 is dt.
        TBlock integrator(*FMopleth, "_INTEGRATOR2_SIM", 5, 1, 1);
        integrator.In().SetFloat(0, 1.0f);
        integrator.In().SetFloat(2, 1.0f);
        integrator.Cycle();
        // The limits 4, 8, 16 and 20 in these checks are the ends of the fields. At length 6 both
        // bytes of 0x1230 are present, but the field is still cut, so the daily window must not
        // hold.
        EXPECT_EQ(integrator.Out().Float(0), length >= 4 ? 0.5f : 0.0f) << "length " << length;
        // Windows that hold only at 12:30, on 25 December, on Wednesday.
        TBlock daily(*FQuivane, "_DAILYSET_SIM", 2, 1);
        daily.In().SetInt(0, 0x1230);
        daily.In().SetInt(1, 0x1230);
        daily.Cycle();
        EXPECT_EQ(daily.Out().Flag(0), length >= 8) << "length " << length;
        TBlock date(*FQuivane, "_DATESET_SIM", 4, 1);
        // Start time and date, then end time and date: all of 25 December.
        date.InSlots() = {0x0000, 0x2512, 0x2359, 0x2512};
        date.Cycle();
        EXPECT_EQ(date.Out().Flag(0), length >= 16) << "length " << length;
        TBlock weekly(*FQuivane, "_WEEKLYSET_SIM", 1, 1);
        weekly.In().SetInt(0, 4);
        weekly.Cycle();
        EXPECT_EQ(weekly.Out().Flag(0), length >= 20) << "length " << length;
        // The fixture's stream goes back in before the temporary one is closed, so neither library
        // is left with a closed FILE. The checks above are EXPECTs, which lets this run even after
        // a failure.
        setConfig(FClock.Stream());
        setQuivaneConfig(FClock.Stream());
        // fclose must not be given null, which is what the pass with length -1 has.
        if (stream) std::fclose(stream);
    }
}

}  // namespace
