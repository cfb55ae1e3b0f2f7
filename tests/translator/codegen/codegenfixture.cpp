/*
 * Runs one translation inside a scratch folder and lets a test look at what came out. The
 * constructor does all the work: library and export are written, the output folder is made, and
 * Translate runs once, so a test checks Result() before it reads outputs. CallOrder then reduces a
 * generated source to a list of block IDs.
 */
#include "tests/translator/codegen/codegenfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "translator/translator.h"

namespace codegentest {

namespace fs = std::filesystem;

TRun::TRun(const TFiles& library, const std::string& exportText) {
    const std::string& folder = FScratch.Path();
    gorlixtest::WriteFiles(folder + "LIBRARY/", library);
    gorlixtest::WriteText(folder + "export.xml", exportText);
    fs::create_directories(folder + "out");
    FResult = Translate(folder + "LIBRARY/library.20.xml", folder + "export.xml", folder + "out/x",
                        std::cin);
}

bool TRun::Exists(const std::string& name) const {
    return fs::exists(FScratch.Path() + "out/" + name);
}

// The check does not end the test, so the read is tried even for a missing file.
std::string TRun::Output(const std::string& name) const {
    std::string path = FScratch.Path() + "out/" + name;
    EXPECT_TRUE(fs::exists(path)) << name << " was not written";
    return gorlixtest::ReadText(path);
}

std::string CallOrder(const std::string& source) {
    // Lines "_<FN>_S = X<ID>_S;".
    std::istringstream lines(source);
    std::string line;
    std::string order;
    const std::string tail = "_S;";
    while (std::getline(lines, line)) {
        std::size_t at = line.find("_S = X");
        if (line.empty() || line[0] != '_' || at == std::string::npos ||
            line.size() < tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // "_STEP_S = X12_S;" has 16 characters and at is 5, so the ID starts at 11 and is 16 - 3 -
        // 5 - 6 = 2 long: "12".
        std::string id = line.substr(at + 6, line.size() - tail.size() - at - 6);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        order += (order.empty() ? "" : " ") + id;
    }
    return order;
}

}  // namespace codegentest
