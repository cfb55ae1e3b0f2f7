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
#include <map>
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
    bool NoImage = false;  // the configuration marks it as getting no image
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
        devices.push_back({ChildText(d, "T"), ChildText(d, "N"),
                           std::atoi(ChildText(d, "U").c_str()), ChildText(d, "L") != "FALSE",
                           static_cast<uint32_t>(std::stoul("0" + ChildText(d, "F"), nullptr, 16)),
                           ChildText(d, "i") == "TRUE"});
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

    // The configuration holds every device of the export, in order; those
    // whose type has no memory map are marked as getting no image.
    const std::vector<TDevice> config = ConfigDevices(FPrefix + ".conf.xml");
    std::vector<TDevice> exported;
    const TElementPtr root = ReadXml(FPrefix + ".xml");
    ASSERT_TRUE(root);
    ExportDevices(root.get(), exported);
    ASSERT_EQ(exported.size(), config.size());
    for (size_t i = 0; i < config.size(); ++i) {
        EXPECT_EQ(config[i].Type, exported[i].Type) << i;
        EXPECT_EQ(config[i].NetNum, exported[i].NetNum) << i;
        EXPECT_EQ(config[i].Role, exported[i].Role) << i;
        EXPECT_EQ(config[i].NoImage, config[i].Type == "IOX8") << i;
    }

    EXPECT_EQ(static_cast<uint8_t>(stream[0]), config.size() % 256);
    const std::vector<TRecord> records = ReadRecords(stream);
    const std::string report = ReadWholeFile(FPrefix + "d.general");
    // Ahead of the devices' parts, a note names each device that gets no image.
    const std::string rule = std::string(57, '-') + "\n";
    const size_t firstRule = report.find(rule);
    ASSERT_NE(firstRule, std::string::npos);
    const std::string notes = report.substr(0, firstRule);
    size_t noteAt = 0;
    bool noted = false;
    for (const TDevice& device : config) {
        if (!device.NoImage || device.NetNum == 0 || !device.Make) continue;
        noteAt = notes.find(" (" + device.Type + ", ", noteAt);
        EXPECT_NE(noteAt, std::string::npos) << "no note for " << device.NetNum << ": " << notes;
        noted = true;
    }
    EXPECT_EQ(notes.empty(), !noted) << notes;
    size_t r = 0;
    size_t reportAt = 0;
    for (size_t i = 0; i < config.size(); ++i) {
        const TDevice& device = config[i];
        SCOPED_TRACE("device " + std::to_string(i));
        const std::string title =
            "Device " + std::to_string(device.NetNum) + " (<<" + device.Type + ">>)";
        reportAt = report.find(title, reportAt);
        EXPECT_NE(reportAt, std::string::npos) << title;
        if (device.NoImage) {
            EXPECT_FALSE(fs::exists(FPrefix + "a" + std::to_string(i) + ".bin"));
            continue;
        }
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

// The device element of an export whose identity is id, from its "<A>" to
// the "</A>" that closes it.
std::string DeviceElement(const std::string& text, int id) {
    const std::string start = "<A>\n<I>" + std::to_string(id) + "</I>\n<T>DEVICE</T>";
    const size_t from = text.find(start);
    if (from == std::string::npos) {
        ADD_FAILURE() << "no device " << id;
        return "";
    }
    size_t at = from + 3;
    for (int depth = 1; depth > 0;) {
        const size_t open = text.find("<A>", at);
        const size_t close = text.find("</A>", at);
        if (close == std::string::npos) {
            ADD_FAILURE() << "device " << id << " is not closed";
            return "";
        }
        depth += open < close ? 1 : -1;
        at = (open < close ? open : close) + (open < close ? 3 : 4);
    }
    return text.substr(from, at - from);
}

// The export with element taken out and put in again before the device
// element of identity before.
std::string MoveElement(std::string text, const std::string& element, int before) {
    const size_t at = text.find(element);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return text;
    text.erase(at, element.size());
    return text.insert(text.find(DeviceElement(text, before)), element);
}

// Every identity and reference number of element moved up by offset, so
// that it can join another project.
std::string Renumbered(const std::string& element, int offset) {
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t tag = element.find('<', at);
        if (tag == std::string::npos || tag + 3 > element.size()) break;
        const char name = element[tag + 1];
        const bool numbered =
            (name == 'I' || name == 'P' || name == 'B') && element[tag + 2] == '>';
        const size_t digits = tag + 3;
        const size_t end = numbered ? element.find_first_not_of("0123456789", digits) : digits;
        if (!numbered || end == digits || element.compare(end, 2, std::string("</")) != 0) {
            out += element.substr(at, tag + 1 - at);
            at = tag + 1;
            continue;
        }
        out += element.substr(at, digits - at);
        out += std::to_string(std::stoi(element.substr(digits, end - digits)) + offset);
        at = end;
    }
    return out + element.substr(at);
}

// One build of an export: its folder's prefix, the stream's records by
// number (a master's transfer image under 255 + its network number) and
// the report.
struct TBuilt {
    std::string Prefix;
    int Count = -1;
    std::map<int, std::string> Records;
    std::string Report;
};

// The note the report opens with for a device that gets no image, in the
// code page 1251 of the sample exports.
std::string RussianNote(const std::string& name, const std::string& type, int number) {
    return name + " (" + type + ", \xF1\xE5\xF2\xE5\xE2\xEE\xE9 \xED\xEE\xEC\xE5\xF0 " +
           std::to_string(number) +
           ") \xED\xE5 \xEF\xEE\xEB\xF3\xF7\xE0\xE5\xF2 \xEE\xE1\xF0\xE0\xE7\xE0: \xF3 "
           "\xF2\xE8\xEF\xE0 \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0 \xED\xE5\xF2 "
           "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB \xE8\xEB\xE8 \xEA\xE0\xF0\xF2\xFB "
           "\xEF\xE0\xEC\xFF\xF2\xE8\n";
}

class DeviceOrder : public Road {
  protected:
    // Runs the road on an export text in a fresh build folder.
    TBuilt BuildExport(const std::string& exportText, const std::string& folder) {
        const fs::path build = FFolder / folder;
        fs::create_directories(build);
        // The parameter tables carry the build's clock: two builds compare
        // byte for byte only on one clock.
        PinExportEnvironment(FSettings.Path());
        WriteWholeFile((build / "x.xml").string(), exportText);
        TBuilt built;
        built.Prefix = (build / "x").string();
        const TProgramRun run = RunProgram({(FRoot / "make/make").string(), built.Prefix});
        EXPECT_EQ(run.ExitCode, 0) << folder << ": " << run.Stderr;
        EXPECT_EQ(run.Stderr, "") << folder;
        const std::string stream = ReadWholeFile(built.Prefix + ".general");
        if (stream.empty()) {
            ADD_FAILURE() << folder << " gave no build result";
            return built;
        }
        built.Count = static_cast<uint8_t>(stream[0]);
        int last = 0;
        for (const TRecord& record : ReadRecords(stream)) {
            const int key = record.Number == 255 ? 255 + last : record.Number;
            EXPECT_FALSE(built.Records.contains(key)) << folder << ": record " << key << " twice";
            built.Records[key] = record.Data;
            last = record.Number;
        }
        built.Report = built.Records[254];
        return built;
    }

    static std::string Sample(const std::string& name) {
        return ReadWholeFile((SourceDir() / "data/samples" / name).string());
    }
};

// Each controller's records (its image, and a master's transfer image
// behind it) and code image are the same byte for byte whichever place the
// devices without image take; code is the number of the device's code image
// in each build.
void ExpectSameController(const TBuilt& today, int todayCode, const TBuilt& moved, int movedCode,
                          int number, bool master) {
    SCOPED_TRACE("device " + std::to_string(number));
    ASSERT_TRUE(today.Records.contains(number));
    ASSERT_TRUE(moved.Records.contains(number)) << "no record for the device";
    EXPECT_FALSE(IsMessageImage(moved.Records.at(number))) << moved.Records.at(number).substr(5);
    EXPECT_TRUE(today.Records.at(number) == moved.Records.at(number)) << "the device image differs";
    EXPECT_EQ(moved.Records.contains(255 + number), master);
    if (master && moved.Records.contains(255 + number)) {
        EXPECT_TRUE(today.Records.at(255 + number) == moved.Records.at(255 + number))
            << "the transfer image differs";
    }
    const std::string code = ReadWholeFile(today.Prefix + "a" + std::to_string(todayCode) + ".bin");
    EXPECT_FALSE(code.empty());
    EXPECT_TRUE(code == ReadWholeFile(moved.Prefix + "a" + std::to_string(movedCode) + ".bin"))
        << "the code image differs";
}

// The I/O module dropped first: the controller behind it is built from its
// own files, as when it stands first, and the module is named in the report.
TEST_F(DeviceOrder, TheIoModuleFirstBuildsTheControllerAsBefore) {
    const std::string sample = Sample("io-module.xml");
    const TBuilt today = BuildExport(sample, "today");
    const TBuilt swapped =
        BuildExport(MoveElement(sample, DeviceElement(sample, 41), 2), "swapped");
    ASSERT_NO_FATAL_FAILURE(ExpectSameController(today, 0, swapped, 1, 1, true));
    EXPECT_EQ(swapped.Count, 2);
    EXPECT_EQ(swapped.Records.size(), 3u) << "the module has no record";
    EXPECT_FALSE(fs::exists(swapped.Prefix + "a0.bin"));
    const std::string note = RussianNote("Plant room inputs", "IOX8", 3);
    EXPECT_EQ(swapped.Report.substr(0, note.size() + 58), note + std::string(57, '-') + "\n");
    EXPECT_EQ(today.Report.substr(0, note.size()), note) << "wherever the module stands";
}

// Boiler, Pump and Burner: two controllers with the I/O module between
// them build as Boiler, Burner and Pump do.
TEST_F(DeviceOrder, TheIoModuleBetweenTwoControllersBuildsBothAsBefore) {
    const std::string project = Sample("two-devices.xml");
    const std::string module = Renumbered(DeviceElement(Sample("io-module.xml"), 41), 1000);
    ASSERT_NE(module.find("<I>1041</I>"), std::string::npos) << module;
    std::string last = project;
    last.insert(last.rfind("</A>"), module);
    std::string middle = project;
    middle.insert(middle.find(DeviceElement(project, 52)), module);
    const TBuilt today = BuildExport(last, "today");
    const TBuilt between = BuildExport(middle, "between");
    ASSERT_NO_FATAL_FAILURE(ExpectSameController(today, 0, between, 0, 1, true));
    ASSERT_NO_FATAL_FAILURE(ExpectSameController(today, 1, between, 2, 2, false));
    EXPECT_EQ(between.Count, 3);
    EXPECT_EQ(today.Count, 3);
    EXPECT_EQ(between.Records.size(), 4u) << "the module has no record";
    const std::string note = RussianNote("Plant room inputs", "IOX8", 3);
    EXPECT_EQ(between.Report.substr(0, note.size() + 58), note + std::string(57, '-') + "\n");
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
