#include "tests/translator/codegen/codegenfixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "translator/translator.h"

namespace codegentest {

namespace fs = std::filesystem;

TScratch::TScratch() {
    std::string pattern = (fs::temp_directory_path() / "codegen-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    FPath = pattern;
}

TScratch::~TScratch() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TRun::TRun(const TFiles& library, const std::string& exportText) {
    for (const auto& [name, text] : library) WriteFile(FScratch.Path() / "LIBRARY" / name, text);
    WriteFile(FScratch.Path() / "export.xml", exportText);
    fs::create_directories(FScratch.Path() / "out");
    FResult = Translate((FScratch.Path() / "LIBRARY" / "library.20.xml").string(),
                        (FScratch.Path() / "export.xml").string(),
                        (FScratch.Path() / "out" / "x").string(), std::cin);
}

bool TRun::Exists(const std::string& name) const {
    return fs::exists(FScratch.Path() / "out" / name);
}

std::string TRun::Output(const std::string& name) const {
    fs::path path = FScratch.Path() / "out" / name;
    EXPECT_TRUE(fs::exists(path)) << name << " was not written";
    return ReadFile(path);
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
        std::string id = line.substr(at + 6, line.size() - tail.size() - at - 6);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        order += (order.empty() ? "" : " ") + id;
    }
    return order;
}

}  // namespace codegentest
