// Reading the simulation export: the sample reads whole and clean, and every
// shorter piece of it fails without a crash or a leak.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/nopentries.h"
#include "tests/sim/simprocess.h"
#include "tests/support/runprogram.h"
#include "tools/sim/simengine.h"
#include "xml/xmlreader.h"

namespace {

std::string Sample() {
    return ReadWholeFile((SourceDir() / "data" / "samples" / "simulation.xml").string());
}

// Builds an engine from export bytes; false when they do not read or build.
bool Builds(const std::string& bytes, std::vector<std::string>* warnings, std::string* error) {
    std::istringstream in(bytes);
    std::unique_ptr<TXMLElement> root(TXMLElement::Read(in));
    if (!root) return false;
    TSimEngine engine;
    TNopEntries entries;
    return engine.Build(*root, entries, error, warnings);
}

TEST(ExportTest, SampleReadsWithoutMisfits) {
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(Builds(Sample(), &warnings, &error)) << error;
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

TEST(ExportTest, EveryPrefixFails) {
    const std::string sample = Sample();
    ASSERT_FALSE(sample.empty());
    for (std::size_t size = 0; size < sample.size(); ++size) {
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(Builds(sample.substr(0, size), &warnings, &error)) << "prefix of " << size;
    }
}

// The program itself on a few prefixes: one line on stderr, exit 1, nothing
// on stdout.
TEST(ExportTest, ProgramRefusesPrefixes) {
    const std::string sample = Sample();
    TTempFolder folder;
    for (std::size_t size : {std::size_t{0}, std::size_t{40}, sample.size() / 3, sample.size() - 5,
                             sample.size() - 1}) {
        WriteWholeFile(folder / "!simu!.tmp", sample.substr(0, size));
        TSimProcess sim({folder / "!simu!.tmp"});
        sim.Send(CycleRequest());
        sim.CloseInput();
        EXPECT_EQ(sim.Wait(), 1) << "prefix of " << size;
        EXPECT_TRUE(IsOneLine(sim.Stderr())) << sim.Stderr();
        EXPECT_EQ(sim.Rest(), "") << "prefix of " << size;
    }
}

// The document is one element tree with the export's identities and nesting.
TEST(ExportTest, DocumentKeepsTheTree) {
    std::istringstream in(Sample());
    std::unique_ptr<TXMLElement> root(TXMLElement::Read(in));
    ASSERT_TRUE(root);
    TSimEngine engine;
    TNopEntries entries;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(engine.Build(*root, entries, &error, &warnings)) << error;
    std::string document;
    engine.WriteDocument(document);
    std::istringstream back(document);
    std::unique_ptr<TXMLElement> tree(TXMLElement::Read(back));
    ASSERT_TRUE(tree) << document;
    // The shape: blocks 1 > 2 > 3.., parameters inside their blocks.
    EXPECT_EQ(document.rfind("<A><I>1</I><A><I>2</I><A><I>3</I><P><I>4</I><V>21.5</V></P>", 0), 0u)
        << document.substr(0, 120);
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string sample = Sample();
    EXPECT_EQ(count(document, "<A>"), count(sample, "\n<A>"));
    EXPECT_EQ(count(document, "<P><I>"), count(sample, "\n<P>\n<I>"));
    EXPECT_EQ(count(document, "<V>"), count(document, "<P><I>"));
}

}  // namespace
