// The export program's golden cases, one folder each below golden/: the
// arguments ("args": the command, the block file in the case's folder, the
// output file in a fresh folder), the project, and what the program must
// give: "stdout", "stderr" (empty when missing), "exit" (0 when missing) and
// the output file "output" (none may be left when missing). Paths of the
// case's copy read "<case>" in the expected texts, those of the output's
// folder "<out>".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/export/exportenvironment.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGolden = SourceDir() / "tests/export/golden";

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGolden))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The expected file, or "" when the case has none.
std::string Expected(const fs::path& file) {
    return fs::exists(file) ? ReadWholeFile(file.string()) : std::string();
}

void Rebase(const fs::path& file, const std::string& text, bool keepEmpty) {
    if (text.empty() && !keepEmpty)
        fs::remove(file);
    else
        WriteWholeFile(file.string(), text);
}

class ExportGolden : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { PinExportEnvironment(FSettings.Path()); }
    TTempFolder FSettings;
};

TEST_P(ExportGolden, GivesTheExpectedFiles) {
    const fs::path golden = kGolden / GetParam();
    TTempFolder temp;
    const fs::path copy = fs::path(temp.Path()) / "case";
    const fs::path out = fs::path(temp.Path()) / "out";
    fs::copy(golden, copy, fs::copy_options::recursive);
    fs::create_directories(out);

    const std::vector<std::string> args = Lines(ReadWholeFile((golden / "args").string()));
    std::vector<std::string> argv = {(StageDir() / "TOVALIK/tovalik-export").string()};
    for (size_t i = 0; i < args.size(); ++i)
        argv.push_back(i == 1 ? (copy / args[i]).string() : i == 2 ? (out / args[i]).string()
                                                                    : args[i]);
    const TProgramRun run = RunProgram(argv);
    const std::string stdoutText = ReplaceAll(run.Stdout, copy.string(), "<case>");
    const std::string stderrText =
        ReplaceAll(ReplaceAll(run.Stderr, copy.string(), "<case>"), out.string(), "<out>");
    const fs::path output = args.size() > 2 ? out / args[2] : out / "none";
    const bool written = fs::exists(output);

    if (RebaseRequested()) {
        Rebase(golden / "stdout", stdoutText, false);
        Rebase(golden / "stderr", stderrText, false);
        if (written)
            fs::copy_file(output, golden / "output", fs::copy_options::overwrite_existing);
        else
            fs::remove(golden / "output");
        return;
    }
    // The project is read, never written.
    std::vector<std::string> before, after;
    for (const auto& entry : fs::recursive_directory_iterator(golden))
        before.push_back(fs::relative(entry.path(), golden).string());
    for (const auto& entry : fs::recursive_directory_iterator(copy))
        after.push_back(fs::relative(entry.path(), copy).string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    const std::string exitText = Expected(golden / "exit");
    EXPECT_EQ(run.ExitCode, exitText.empty() ? 0 : std::stoi(exitText)) << run.Stderr;
    EXPECT_EQ(stdoutText, Expected(golden / "stdout"));
    EXPECT_EQ(stderrText, Expected(golden / "stderr"));
    if (run.ExitCode != 0) {
        EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    }
    if (fs::exists(golden / "output")) {
        ASSERT_TRUE(written);
        EXPECT_TRUE(ReadWholeFile(output.string()) == ReadWholeFile((golden / "output").string()))
            << "the output differs; rebase with TOVALIK_REBASE=1 and review the diff";
    }
    // The output alone: no temporary list file stays, nothing without an export.
    const std::vector<std::string> expected =
        fs::exists(golden / "output") ? std::vector<std::string>{output.filename().string()}
                                      : std::vector<std::string>{};
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportGolden, testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
