// Golden cases: each folder below the cases folder holds an export
// (export.xml), optionally its own library (LIBRARY/, else the sample
// library), and under expected/ the C sources, headers, device listings and
// uniter configuration that the translator must write for the stem "x".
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

#include "tests/translator/fixture.h"
#include "translator/translator.h"

namespace {

namespace fs = std::filesystem;
using gorlixtest::ReadText;
using gorlixtest::TTempDir;
using gorlixtest::WriteText;

bool Rebase() {
    for (const std::string& argument : ::testing::internal::GetArgvs())
        if (argument == "--rebase") return true;
    const char* env = std::getenv("TOVALIK_REBASE");
    return env && std::string(env) == "1";
}

// The outputs this test owns: the program sources and headers, the
// listings and the configuration; the binary tables are checked elsewhere.
bool IsCheckedOutput(const std::string& name) {
    auto endsWith = [&](const std::string& tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".c") || endsWith(".h") || endsWith(".conf.xml") ||
           (name.rfind("xe", 0) == 0 && endsWith(".txt"));
}

std::set<std::string> CheckedFiles(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && IsCheckedOutput(entry.path().filename().string()))
            names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CODEGEN_CASES))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GorlixGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(GorlixGolden, WritesTheExpectedSourcesListingsAndConfiguration) {
    fs::path folder = fs::path(CODEGEN_CASES) / GetParam();
    fs::path library = fs::exists(folder / "LIBRARY") ? folder / "LIBRARY" / "library.20.xml"
                                                      : fs::path(SAMPLE_LIBRARY);
    TTempDir scratch;
    TResult result = Translate(library.string(), (folder / "export.xml").string(),
                               scratch.Path() + "x", std::cin);
    ASSERT_TRUE(result.Ok()) << result.Error;

    fs::path expected = folder / "expected";
    std::set<std::string> written = CheckedFiles(scratch.Path());
    if (Rebase()) {
        for (const std::string& name : CheckedFiles(expected)) fs::remove(expected / name);
        for (const std::string& name : written)
            WriteText((expected / name).string(), ReadText(scratch.Path() + name));
        GTEST_SKIP() << "rebased " << expected;
    }
    EXPECT_EQ(written, CheckedFiles(expected));
    for (const std::string& name : written) {
        if (!fs::exists(expected / name)) continue;
        EXPECT_EQ(ReadText(scratch.Path() + name), ReadText((expected / name).string())) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GorlixGolden, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
