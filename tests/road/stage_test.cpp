// The SDCC stage on hand-written sources in the generator's form: two devices
// of the same program at different code locations, of a device type whose
// library interface names the sources "main" (the default) and "tim".
#include "tools/sdcc-stage/sdccstage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

void Replace(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadWholeFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteWholeFile(path, text.replace(at, from.size(), to));
}

// Address of the map line naming name, -1 when there is none.
long MapAddress(const std::string& map, const std::string& name) {
    std::istringstream lines(map);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 9 && line[2] == 'X' && line.ends_with(" " + name))
            return std::stol(line.substr(4, 4), nullptr, 16);
    }
    return -1;
}

class SdccStage : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path fixtures = SourceDir() / "tests/road/fixtures/two-devices";
        fs::copy(fixtures, FFolder);
        FPrefix = (FFolder / "x").string();
    }
    fs::path File(const std::string& name) const { return FFolder / name; }
    TStageResult Run(const std::string& sdcc = "sdcc") const {
        return RunSdccStage(
            FPrefix, (SourceDir() / "tests/road/fixtures/library/library.20.xml").string(), sdcc);
    }

    TTempFolder FTemp;
    const fs::path FFolder{FTemp.Path()};
    std::string FPrefix;
};

TEST_F(SdccStage, BuildsEachDeviceAtItsCodeLocation) {
    const TStageResult result = Run();
    ASSERT_TRUE(result.Ok) << result.Error;
    for (const auto& [index, codeLoc] : {std::pair{0, 0x4000u}, std::pair{1, 0x2000u}}) {
        SCOPED_TRACE(index);
        const std::string image = ReadWholeFile(File("xa" + std::to_string(index) + ".bin"));
        const uint32_t start = codeLoc + kImageDescriptorSize;
        ASSERT_GT(image.size(), start + 3);
        EXPECT_LE(image.size(), 0x10000u);
        // Nothing below the program start: the uniter writes the descriptor there.
        EXPECT_EQ(image.find_first_not_of('\xFF'), start);
        // The reset entry jumps into the program.
        EXPECT_EQ(static_cast<uint8_t>(image[start]), 0x02);
        const uint32_t target =
            (static_cast<uint8_t>(image[start + 1]) << 8) | static_cast<uint8_t>(image[start + 2]);
        EXPECT_GT(target, start);
        EXPECT_LT(target, image.size());

        const std::string map = ReadWholeFile(File("xa" + std::to_string(index) + ".m51"));
        EXPECT_EQ(MapAddress(map, "INTARRO"), 0x100);
        EXPECT_EQ(MapAddress(map, "ReserveTimeStructs"), 0x108);
        EXPECT_EQ(MapAddress(map, "DI"), 0x180);
        EXPECT_EQ(MapAddress(map, "BOOLARRP"), 0x800);
        // The linker's own variables lie behind the highest fixed one.
        EXPECT_GT(MapAddress(map, "X12_state"), 0x800);
        EXPECT_GT(MapAddress(map, "__RAMCheckByte"), 0x800);
        EXPECT_GE(MapAddress(map, "?XSEG?END"), MapAddress(map, "__RAMCheckByte"));
    }
}

// A second run over a changed program writes its outputs anew: the image
// follows the new code location, the map the new variable. The first device
// is left out of both runs; one device shows it.
TEST_F(SdccStage, SecondRunReplacesTheOutputs) {
    Replace(File("x.conf.xml"), "<L>TRUE</L></D>\r\n<D>", "<L>FALSE</L></D>\r\n<D>");
    ASSERT_TRUE(Run().Ok);
    const std::string firstMap = ReadWholeFile(File("xa1.m51"));
    EXPECT_EQ(ReadWholeFile(File("xa1.bin")).find_first_not_of('\xFF'),
              0x2000u + kImageDescriptorSize);
    Replace(File("x.conf.xml"), "<F>2000</F>", "<F>3000</F>");
    Replace(File("xmain1.c"), "_at_ 0x180;", "_at_ 0x180;\nxdata unsigned char SPARE _at_ 0x190;");
    const TStageResult again = Run();
    ASSERT_TRUE(again.Ok) << again.Error;
    EXPECT_FALSE(fs::exists(File("xa0.bin")));
    EXPECT_EQ(ReadWholeFile(File("xa1.bin")).find_first_not_of('\xFF'),
              0x3000u + kImageDescriptorSize);
    EXPECT_EQ(MapAddress(firstMap, "SPARE"), -1);
    EXPECT_EQ(MapAddress(ReadWholeFile(File("xa1.m51")), "SPARE"), 0x190);
}

struct TCase {
    const char* Name;
    std::function<void(const fs::path&)> Change;
    const char* ErrorStart;  // nullptr: the stage succeeds
    bool Device0Built;
    bool Device1Built;
};

const TCase kCases[] = {
    {"BrokenCText", [](const fs::path& f) { Replace(f / "xmain1.c", "void main", "int (broken"); },
     "compiling xmain1.c failed: xmain1.c:", true, false},
    {"DialectError",
     [](const fs::path& f) { Replace(f / "xtim0.c", "unsigned int", "int __comment"); },
     "xtim0.c: line 2: __comment must start a line", false, false},
    {"DeviceNotMade",
     [](const fs::path& f) {
         Replace(f / "x.conf.xml", "<L>TRUE</L></D></r>", "<L>FALSE</L></D></r>");
         WriteWholeFile(f / "xa1.bin", "stale");
     },
     nullptr, true, false},
    {"NetworkNumberZero",
     [](const fs::path& f) { Replace(f / "x.conf.xml", "<U>1</U>", "<U>0</U>"); }, nullptr, false,
     true},
    {"EmptySources",
     [](const fs::path& f) {
         WriteWholeFile(f / "xmain1.c", "");
         WriteWholeFile(f / "xmain1.h", "");
     },
     nullptr, true, false},
    // Files the translator did not write are no part of the program, whatever
    // their names.
    {"StrayFilesAreNotCompiled",
     [](const fs::path& f) {
         WriteWholeFile(f / "xnotes0.c", "these are notes, not C\n");
         WriteWholeFile(f / "xmain5.c", "int (broken\n");
         WriteWholeFile(f / "xtim01.c", "int (broken\n");
         WriteWholeFile(f / "xmain0.c.c", "int (broken\n");
         WriteWholeFile(f / "x0.c", "int (broken\n");
     },
     nullptr, true, true},
    {"MissingSource", [](const fs::path& f) { fs::remove(f / "xtim1.c"); }, "cannot read xtim1.c",
     true, false},
    // A device that gets no image is passed over: its sources are not read
    // and an old image of its place goes, while the device behind it is
    // built from the sources of its own place.
    {"NoImageDeviceFirst",
     [](const fs::path& f) {
         Replace(f / "x.conf.xml", "<L>TRUE</L></D>\r\n<D>",
                 "<L>TRUE</L>\r\n<n>Io</n>\r\n<i>TRUE</i></D>\r\n<D>");
         for (const char* name : {"xmain0.c", "xmain0.h", "xtim0.c"}) fs::remove(f / name);
         WriteWholeFile(f / "xa0.bin", "stale");
         WriteWholeFile(f / "xa0.m51", "stale");
     },
     nullptr, false, true},
    {"NoImageFalseIsBuilt",
     [](const fs::path& f) {
         Replace(f / "x.conf.xml", "<L>TRUE</L></D></r>", "<L>TRUE</L>\r\n<i>FALSE</i></D></r>");
     },
     nullptr, true, true},
    {"DeviceTypeNotInTheLibrary",
     [](const fs::path& f) {
         Replace(f / "x.conf.xml", "<T>ZUQ</T>\r\n<N>SLAVE", "<T>QQQ</T>\r\n<N>SLAVE");
     },
     "device 2: the library has no device type \"QQQ\"", true, false},
    {"CodeLocationWithoutRoom",
     [](const fs::path& f) { Replace(f / "x.conf.xml", "<F>2000</F>", "<F>fff0</F>"); },
     "device 2: code location 0xFFF0 leaves no room for a program", true, false},
    {"TwoAddressesForOneVariable",
     [](const fs::path& f) {
         Replace(f / "xtim0.c", "#include \"xmain0.h\"\n",
                 "#include \"xmain0.h\"\nint DI _at_ 0x190;\n");
     },
     "xtim0.c: DI is placed at 0x180 and at 0x190", false, false},
    {"MissingConfiguration", [](const fs::path& f) { fs::remove(f / "x.conf.xml"); },
     "cannot open ", false, false},
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

class SdccStageCases : public SdccStage, public testing::WithParamInterface<TCase> {};

TEST_P(SdccStageCases, BuildsWhatItCanAndNamesTheFault) {
    const TCase& c = GetParam();
    c.Change(FFolder);
    const TStageResult result = Run();
    if (c.ErrorStart == nullptr) {
        EXPECT_TRUE(result.Ok) << result.Error;
    } else {
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Error.rfind(c.ErrorStart, 0), 0u) << result.Error;
        EXPECT_EQ(result.Error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(fs::exists(File("xa0.bin")), c.Device0Built);
    EXPECT_EQ(fs::exists(File("xa0.m51")), c.Device0Built);
    EXPECT_EQ(fs::exists(File("xa1.bin")), c.Device1Built);
    EXPECT_EQ(fs::exists(File("xa1.m51")), c.Device1Built);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdccStageCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A compiler that fails without a word (no room left for its messages)
// still gives the line a reason.
TEST_F(SdccStage, ACompilerFailureWithoutMessageSaysSo) {
    const TStageResult result = Run("false");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, "compiling xmain0.c failed: no message (exit status 1)");
}

}  // namespace
