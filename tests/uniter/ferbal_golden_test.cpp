// Runs the staged ferbal on every folder of cases/ and compares what it
// wrote with the folder's expected files. Run the test program with
// --rebase (or TOVALIK_REBASE=1) to rewrite the expected files from the
// run; review the diff before committing it.
//
// A case folder holds:
//   in/       the build folder before the run; a name ending in ".hex" is a
//             hand-written byte fixture (see hexdump.h), stored without it
//   CONFIG/   optional: the program's CONFIG folder instead of the staged one
//   out/      expected: "status" (exit code and stderr), "records" (the
//             result stream's records), and a dump of every file the run
//             created or changed
// ferbal runs with the prefix "<build folder>/x".

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/runprogram.h"
#include "tests/uniter/hexdump.h"
#include "base/resultstream.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCases = SourceDir() / "tests/uniter/cases";

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCases)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using TFiles = std::map<std::string, std::string>;

TFiles ReadFolder(const fs::path& folder) {
    TFiles files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
        }
    }
    return files;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

const char* KindName(TRecordKind kind) {
    switch (kind) {
        case TRecordKind::Empty:
            return "empty";
        case TRecordKind::Report:
            return "report";
        case TRecordKind::Transfer:
            return "transfer image";
        case TRecordKind::DeviceImage:
            return "device image";
        case TRecordKind::DeviceMessage:
            return "device message";
    }
    return "?";
}

std::string DescribeStream(const std::string& bytes) {
    TResultStream stream = ReadResultStream(bytes);
    std::string text = "count " + std::to_string(stream.Count) + "\n";
    for (const auto& record : stream.Records) {
        text += "record " + std::to_string(record.Number) + ": " +
                std::to_string(record.Data.size()) + " bytes, " + KindName(KindOf(record)) + "\n";
    }
    if (stream.Truncated) text += "truncated\n";
    return text;
}

class FerbalGoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FerbalGoldenTest, WritesTheExpectedFiles) {
    const fs::path folder = kCases / GetParam();
    TTempFolder temp;
    const fs::path build = fs::path(temp.Path()) / "build";
    fs::create_directory(build);

    TFiles before;
    for (const auto& [name, bytes] : ReadFolder(folder / "in")) {
        bool fixture = name.ends_with(".hex");
        std::string stored = fixture ? name.substr(0, name.size() - 4) : name;
        before[stored] = fixture ? ParseHexFixture(bytes) : bytes;
        WriteWholeFile((build / stored).string(), before[stored]);
    }

    std::string program = StagedProgramFolder() + "/ferbal";
    if (fs::exists(folder / "CONFIG")) {
        const fs::path programFolder = fs::path(temp.Path()) / "program";
        fs::create_directories(programFolder);
        fs::copy(program, programFolder / "ferbal");
        fs::copy(folder / "CONFIG", programFolder / "CONFIG", fs::copy_options::recursive);
        program = (programFolder / "ferbal").string();
    }
    TProgramRun run = RunProgram({program, (build / "x").string()});

    TFiles actual;
    actual["status"] = "exit " + std::to_string(run.ExitCode) + "\n" +
                       Replace(run.Stderr, build.string(), "<build>") + run.Stdout;
    for (const auto& [name, bytes] : ReadFolder(build)) {
        auto old = before.find(name);
        if (old == before.end() || old->second != bytes) actual[name + ".dump"] = HexDump(bytes);
        if (name == "x.general") actual["records"] = DescribeStream(bytes);
    }

    const fs::path out = folder / "out";
    if (RebaseRequested()) {
        fs::remove_all(out);
        fs::create_directory(out);
        for (const auto& [name, text] : actual) WriteWholeFile((out / name).string(), text);
        GTEST_SKIP() << "rebased " << out;
    }
    TFiles expected = ReadFolder(out);
    for (const auto& [name, text] : expected) {
        auto got = actual.find(name);
        if (got == actual.end()) {
            ADD_FAILURE() << GetParam() << ": " << name << " was not written";
        } else {
            EXPECT_EQ(got->second, text) << GetParam() << ": " << name;
        }
    }
    for (const auto& [name, text] : actual) {
        EXPECT_TRUE(expected.contains(name)) << GetParam() << ": unexpected " << name << "\n"
                                             << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FerbalGoldenTest, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
