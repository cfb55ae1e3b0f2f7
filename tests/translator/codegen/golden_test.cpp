// Golden cases: each folder below the cases folder holds an export
// (export.xml, or a sample-<name> folder the bundled data/samples/<name>.xml),
// optionally its own library (LIBRARY/, else the sample
// library), and under expected/ the C sources, headers, device listings and
// uniter configuration that the translator must write for the stem "x", and
// dumps of its parameter tables and defaults images ("<file>.dump").
// Run the test with --rebase (or TOVALIK_REBASE=1) to rewrite expected/ from
// the outputs; read the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/runprogram.h"
#include "tests/translator/fixture.h"
#include "tests/uniter/hexdump.h"
#include "translator/translator.h"

namespace {

namespace fs = std::filesystem;
using gorlixtest::ReadText;
using gorlixtest::TTempDir;
using gorlixtest::WriteText;

bool EndsWith(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The binary tables whose bytes come from the addresses the layout gave:
// the parameter tables and the defaults images; the other tables are
// checked elsewhere. They are kept as dumps.
bool IsDumpedTable(const std::string& name) {
    return (name.rfind("xp", 0) == 0 || name.rfind("xd", 0) == 0) && EndsWith(name, ".bin");
}

// The outputs this test owns: the program sources and headers, the
// listings, the configuration and the dumped tables.
bool IsCheckedOutput(const std::string& name) {
    return EndsWith(name, ".c") || EndsWith(name, ".h") || EndsWith(name, ".conf.xml") ||
           (name.rfind("xe", 0) == 0 && EndsWith(name, ".txt")) || IsDumpedTable(name);
}

// The name under expected/ of an output.
std::string ExpectedName(const std::string& name) {
    return IsDumpedTable(name) ? name + ".dump" : name;
}

std::string ExpectedText(const std::string& path, const std::string& name) {
    return IsDumpedTable(name) ? HexDump(ReadText(path)) : ReadText(path);
}

std::set<std::string> CheckedFiles(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (EndsWith(name, ".bin.dump")) name.resize(name.size() - 5);
        if (entry.is_regular_file() && IsCheckedOutput(name)) names.insert(name);
    }
    return names;
}

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CODEGEN_CASES))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A case folder holds its export, or, named sample-<name>, translates the
// bundled sample data/samples/<name>.xml.
fs::path ExportOf(const fs::path& folder) {
    if (fs::exists(folder / "export.xml")) return folder / "export.xml";
    const std::string name = folder.filename().string();
    const std::string prefix = "sample-";
    if (name.rfind(prefix, 0) != 0) return folder / "export.xml";
    return SourceDir() / "data" / "samples" / (name.substr(prefix.size()) + ".xml");
}

class GorlixGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(GorlixGolden, WritesTheExpectedSourcesListingsAndConfiguration) {
    fs::path folder = fs::path(CODEGEN_CASES) / GetParam();
    fs::path library = fs::exists(folder / "LIBRARY") ? folder / "LIBRARY" / "library.20.xml"
                                                      : fs::path(SAMPLE_LIBRARY);
    TTempDir scratch;
    // The parameter tables carry the build stamp.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    fs::path exported = ExportOf(folder);
    ASSERT_TRUE(fs::exists(exported)) << exported;
    TResult result = Translate(library.string(), exported.string(),
                               scratch.Path() + "x", std::cin);
    ASSERT_TRUE(result.Ok()) << result.Error;

    fs::path expected = folder / "expected";
    std::set<std::string> written = CheckedFiles(scratch.Path());
    if (RebaseRequested()) {
        for (const std::string& name : CheckedFiles(expected))
            fs::remove(expected / ExpectedName(name));
        for (const std::string& name : written)
            WriteText((expected / ExpectedName(name)).string(),
                      ExpectedText(scratch.Path() + name, name));
        GTEST_SKIP() << "rebased " << expected;
    }
    EXPECT_EQ(written, CheckedFiles(expected));
    for (const std::string& name : written) {
        if (!fs::exists(expected / ExpectedName(name))) continue;
        EXPECT_EQ(ExpectedText(scratch.Path() + name, name),
                  ReadText((expected / ExpectedName(name)).string()))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GorlixGolden, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
