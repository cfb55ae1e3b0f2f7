// The whole build road, as the editor runs it: a sample project's
// compilation export written by tovalik-export from its block files to
// "<fresh folder>/x.xml" (and checked against the hand-written sample), then
// make/make with the prefix "<folder>/x". The build result stream is checked
// against the export's devices and the report. Until the translator writes C sources the road cannot run, and
// these tests skip.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/export/exportenvironment.h"
#include "tests/support/runprogram.h"
#include "xml/xmlreader.h"

namespace fs = std::filesystem;

namespace {

using TElementPtr = std::unique_ptr<TXMLElement, void (*)(TXMLElement*)>;

TElementPtr ReadXml(const fs::path& path) {
    return TElementPtr(TXMLElement::ReadFile(path.string()), &TXMLElement::Free);
}

// Text of the first direct child named name; "" when none.
std::string ChildText(const TXMLElement* element, const char* name) {
    for (int32_t i = 0; i < element->GetChildren().GetCount(); ++i) {
        const TXMLElement* child = element->GetChild(i);
        if (std::strcmp(child->GetName(), name) == 0)
            return child->GetText() ? child->GetText() : "";
    }
    return "";
}

struct TDevice {
    std::string Type;
    std::string Role;  // MASTER or SLAVE
    int NetNum = 0;
    bool Make = true;
    uint32_t CodeLoc = 0;
};

// The device blocks of an export in tree pre-order.
void ExportDevices(const TXMLElement* block, std::vector<TDevice>& devices) {
    if (ChildText(block, "T") == "DEVICE") {
        const std::string make = ChildText(block, "K");
        devices.push_back({ChildText(block, "F"), ChildText(block, "Y"),
                           std::atoi(ChildText(block, "U").c_str()), make != "FALSE", 0});
    }
    for (int32_t i = 0; i < block->GetChildren().GetCount(); ++i)
        if (std::strcmp(block->GetChild(i)->GetName(), "A") == 0)
            ExportDevices(block->GetChild(i), devices);
}

std::vector<TDevice> ConfigDevices(const fs::path& path) {
    std::vector<TDevice> devices;
    const TElementPtr root = ReadXml(path);
    if (!root) return devices;
    for (int32_t i = 0; i < root->GetChildren().GetCount(); ++i) {
        const TXMLElement* d = root->GetChild(i);
        if (std::strcmp(d->GetName(), "D") != 0) continue;
        devices.push_back(
            {ChildText(d, "T"), ChildText(d, "N"), std::atoi(ChildText(d, "U").c_str()),
             ChildText(d, "L") != "FALSE",
             static_cast<uint32_t>(std::stoul("0" + ChildText(d, "F"), nullptr, 16))});
    }
    return devices;
}

struct TRecord {
    int Number;
    std::string Data;
};

// The stream's records; fails the test on a record that runs past the end.
std::vector<TRecord> ReadRecords(const std::string& stream) {
    std::vector<TRecord> records;
    size_t at = 1;
    while (at < stream.size()) {
        if (at + 4 > stream.size()) {
            ADD_FAILURE() << "record header cut off at " << at;
            break;
        }
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(stream[k]); };
        const size_t length = byte(at + 1) | byte(at + 2) << 8 | byte(at + 3) << 16;
        if (at + 4 + length > stream.size()) {
            ADD_FAILURE() << "record data cut off at " << at;
            break;
        }
        records.push_back({byte(at), stream.substr(at + 4, length)});
        at += 4 + length;
    }
    return records;
}

bool IsMessageImage(const std::string& data) {
    return data.size() >= 5 && data.compare(0, 5, std::string(5, '\0')) == 0;
}

class Road : public testing::Test {
  protected:
    // A private copy of the installed tree, for a changed library.
    void UsePrivateTree() {
        FRoot = FFolder / "root";
        fs::create_directories(FRoot);
        fs::copy(StageDir() / "make", FRoot / "make", fs::copy_options::recursive);
        fs::copy(StageDir() / "TOVALIK", FRoot / "TOVALIK", fs::copy_options::recursive);
    }
    void ChangeLibraryFile(const std::string& name, const std::string& from,
                           const std::string& to) {
        const fs::path path = FRoot / "TOVALIK/LIBRARY" / name;
        std::string text = ReadWholeFile(path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteWholeFile(path, text.replace(at, from.size(), to));
    }

    // Runs the road on a sample project; false when the translator wrote no
    // C sources.
    bool Build(const std::string& sample) {
        const fs::path build = FFolder / "F1";
        fs::create_directories(build);
        const fs::path samples = SourceDir() / "data/samples";
        const std::string name = fs::path(sample).stem().string();
        PinExportEnvironment(FSettings.Path());
        const TProgramRun exported =
            RunProgram({(FRoot / "TOVALIK/tovalik-export").string(), "compile",
                        (samples / (name + ".m") / (name + ".m.ab")).string(),
                        (build / "x.xml").string()});
        EXPECT_EQ(exported.ExitCode, 0) << exported.Stderr;
        EXPECT_TRUE(ReadWholeFile((build / "x.xml").string()) ==
                    ReadWholeFile((samples / sample).string()))
            << "the export of the " << name << " project is not " << sample;
        FPrefix = (build / "x").string();
        FRun = RunProgram({(FRoot / "make/make").string(), FPrefix});
        for (const auto& entry : fs::directory_iterator(build))
            if (entry.path().extension() == ".c") return true;
        return false;
    }

    TTempFolder FTemp;
    TTempFolder FSettings;
    const fs::path FFolder{FTemp.Path()};
    fs::path FRoot{StageDir()};
    std::string FPrefix;
    TProgramRun FRun;
};

#define ASSERT_C_SOURCES(built) \
    ASSERT_TRUE(built) << "the translator wrote no C sources: " << FRun.Stderr

std::vector<std::string> Samples() {
    std::vector<std::string> names;
    // simulation.xml and heating.xml are simulation exports, which no build
    // takes.
    for (const auto& entry : fs::directory_iterator(SourceDir() / "data/samples"))
        if (entry.path().extension() == ".xml" && entry.path().filename() != "simulation.xml" &&
            entry.path().filename() != "heating.xml")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RoadOnSample : public Road, public testing::WithParamInterface<std::string> {};

TEST_P(RoadOnSample, GivesAResultForEveryDeviceOfTheExport) {
    ASSERT_C_SOURCES(Build(GetParam()));
    ASSERT_EQ(FRun.ExitCode, 0) << FRun.Stderr;
    EXPECT_EQ(FRun.Stderr, "");
    const std::string stream = ReadWholeFile(FPrefix + ".general");
    ASSERT_FALSE(stream.empty());

    // The configuration holds the export's devices whose type has a memory map, in order.
    const std::vector<TDevice> config = ConfigDevices(FPrefix + ".conf.xml");
    std::vector<TDevice> exported;
    const TElementPtr root = ReadXml(FPrefix + ".xml");
    ASSERT_TRUE(root);
    ExportDevices(root.get(), exported);
    std::vector<TDevice> mapped;
    for (const TDevice& d : exported)
        for (const TDevice& c : config)
            if (c.Type == d.Type) {
                mapped.push_back(d);
                break;
            }
    ASSERT_EQ(mapped.size(), config.size());
    for (size_t i = 0; i < config.size(); ++i) {
        EXPECT_EQ(config[i].NetNum, mapped[i].NetNum) << i;
        EXPECT_EQ(config[i].Role, mapped[i].Role) << i;
    }

    EXPECT_EQ(static_cast<uint8_t>(stream[0]), config.size() % 256);
    const std::vector<TRecord> records = ReadRecords(stream);
    const std::string report = ReadWholeFile(FPrefix + "d.general");
    size_t r = 0;
    size_t reportAt = 0;
    for (size_t i = 0; i < config.size(); ++i) {
        const TDevice& device = config[i];
        SCOPED_TRACE("device " + std::to_string(i));
        const std::string title =
            "Device " + std::to_string(device.NetNum) + " (<<" + device.Type + ">>)";
        reportAt = report.find(title, reportAt);
        EXPECT_NE(reportAt, std::string::npos) << title;
        if (device.NetNum != 0 && device.Make) {
            ASSERT_LT(r, records.size());
            EXPECT_EQ(records[r].Number, device.NetNum);
            // A sample fits its device: its record is the device image, whose
            // code section carries the code image from behind the descriptor.
            const std::string& data = records[r].Data;
            ASSERT_FALSE(IsMessageImage(data)) << data.substr(5);
            const std::string code = ReadWholeFile(FPrefix + "a" + std::to_string(i) + ".bin");
            const size_t start = device.CodeLoc + 64;
            ASSERT_GT(code.size(), start);
            EXPECT_EQ(data.substr(69, code.size() - start), code.substr(start));
            ++r;
        }
        if (device.Role == "MASTER") {
            ASSERT_LT(r, records.size());
            EXPECT_EQ(records[r].Number, 255);
            ++r;
        }
    }
    ASSERT_EQ(r + 1, records.size());
    EXPECT_EQ(records[r].Number, 254);
    EXPECT_EQ(records[r].Data, report);
}

INSTANTIATE_TEST_SUITE_P(Samples, RoadOnSample, testing::ValuesIn(Samples()), [](const auto& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// A program that does not fit its device still gives a build result, in
// which each device's record carries its error texts instead of the image.
// One build shows that the library's program memory and RAM top both reach
// the uniter; the uniter's goldens show how each overflow is reported.
TEST_F(Road, OverflowsGiveTheDevicesErrorRecords) {
    UsePrivateTree();
    ChangeLibraryFile("ctrl51.xml", "<CODESIZE>24576</CODESIZE>", "<CODESIZE>100</CODESIZE>");
    ChangeLibraryFile("ctrl51.xml", "<TEMPTOP>1fff</TEMPTOP>", "<TEMPTOP>200</TEMPTOP>");
    ASSERT_C_SOURCES(Build("two-devices.xml"));
    ASSERT_EQ(FRun.ExitCode, 0) << FRun.Stderr;
    const std::vector<TRecord> records = ReadRecords(ReadWholeFile(FPrefix + ".general"));
    int errors = 0;
    for (const TRecord& record : records) {
        if (record.Number == 254 || record.Number == 255) continue;
        EXPECT_TRUE(IsMessageImage(record.Data)) << record.Number;
        // The sample's devices report in code page 1251.
        EXPECT_NE(record.Data.find("(\xE2\xF0\xE5\xEC\xE5\xED\xED\xFB\xE5 "
                                   "\xEF\xE5\xF0\xE5\xEC\xE5\xED\xED\xFB\xE5)"),
                  std::string::npos)
            << "no overflow of the temporary variables in " << record.Number;
        EXPECT_NE(record.Data.find("(\xEA\xEE\xE4 \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB)"),
                  std::string::npos)
            << "no overflow of the program code in " << record.Number;
        ++errors;
    }
    EXPECT_EQ(errors, 2);
}

TEST_F(Road, BrokenCTextGivesNoBuildResult) {
    UsePrivateTree();
    ChangeLibraryFile("add.c", "return in1 + in2;", "return in1 + in2 +;");
    ASSERT_C_SOURCES(Build("two-devices.xml"));
    EXPECT_NE(FRun.ExitCode, 0);
    EXPECT_NE(FRun.Stderr.find("sdcc-stage: compiling"), std::string::npos) << FRun.Stderr;
    EXPECT_FALSE(fs::exists(FPrefix + ".general"));
}

}  // namespace
