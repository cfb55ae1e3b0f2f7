// The editor's side of the staged sample library: every description reads,
// and every item agrees with the translator's interface of the same name.
// The interfaces are read here as plain XML trees, by the element names and
// one-letter short names the translator's field tables give them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "model/extralist.h"
#include "model/folder.h"
#include "model/funcpar.h"
#include "model/libfunction.h"
#include "model/terminal.h"
#include "tests/model/testpictures.h"
#include "tests/support/runprogram.h"
#include "xml/xmlreader.h"

namespace {

namespace fs = std::filesystem;

bool Named(const TXMLElement* element, const char* full, char shortName) {
    std::string name = element->GetName() ? element->GetName() : "";
    return name == full || (name.size() == 1 && name[0] == shortName);
}

// The text of the first child called full or shortName; "" when none.
std::string ChildText(const TXMLElement* element, const char* full, char shortName) {
    for (int32_t i = 0; i < element->GetChildren().GetCount(); ++i) {
        const TXMLElement* child = element->GetChild(i);
        if (Named(child, full, shortName)) return child->GetText() ? child->GetText() : "";
    }
    return "";
}

struct TEntry {
    std::string Interface;
};

// The library's function and device entries by name, and the names that an
// INCLUDE pulls in.
void ReadLibrary(const std::string& path, std::map<std::string, TEntry>& functions,
                 std::set<std::string>& devices, std::set<std::string>& included) {
    std::unique_ptr<TXMLElement> root(TXMLElement::ReadFile(path));
    ASSERT_TRUE(root) << path;
    for (int32_t i = 0; i < root->GetChildren().GetCount(); ++i) {
        const TXMLElement* entry = root->GetChild(i);
        bool device = Named(entry, "DEVICE", 'D');
        if (!device && !Named(entry, "ITEM", 'T')) continue;
        std::string name = ChildText(entry, "NAME", 'N');
        if (device)
            devices.insert(name);
        else
            functions[name].Interface = ChildText(entry, "INTERFACE", 'T');
        for (int32_t j = 0; j < entry->GetChildren().GetCount(); ++j)
            if (Named(entry->GetChild(j), "INCLUDE", 'C'))
                included.insert(ChildText(entry->GetChild(j), "FUNCTION", 'F'));
    }
}

// One declared parameter as the editor sees it: name, direction, the
// editor's type and whether it is an array.
std::string EditorDeclaration(const std::string& name, const std::string& io,
                              std::string type) {
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool array = type.size() > 3 && type.compare(type.size() - 3, 3, "ARR") == 0;
    if (array) type.resize(type.size() - 3);
    // A pulse-width output drives digital outputs: a BOOL pin in the editor.
    if (type == "PWM" || type == "PWM2") type = "BOOL";
    std::string direction = io;
    for (char& c : direction) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + " " + direction + " " + type + (array ? " array" : "");
}

std::vector<std::string> InterfaceDeclarations(const std::string& path) {
    std::vector<std::string> declarations;
    std::unique_ptr<TXMLElement> root(TXMLElement::ReadFile(path));
    EXPECT_TRUE(root) << path;
    if (!root) return declarations;
    for (int32_t i = 0; i < root->GetChildren().GetCount(); ++i) {
        const TXMLElement* par = root->GetChild(i);
        if (!Named(par, "PARAMETER", 'P')) continue;
        declarations.push_back(EditorDeclaration(ChildText(par, "NAME", 'N'),
                                                 ChildText(par, "IO", 'O'),
                                                 ChildText(par, "TYPE", 'T')));
    }
    return declarations;
}

const char* const kTypeWords[] = {"BOOL", "INT", "FLOAT", "TIME", "DATE", "STRING"};

// Pins a device block keeps for signals that cross devices in the project
// diagram; the translator resolves them in the export and declares none.
const std::set<std::string> kCrossDevicePins = {"BIN", "BOUT", "FIN", "FOUT"};

std::vector<std::string> ItemDeclarations(const TLibFunction& item) {
    std::vector<std::string> declarations;
    for (const TFuncPar* d = item.GetFirstFuncPar(); d; d = d->GetNext()) {
        if (kCrossDevicePins.count(d->GetParName())) continue;
        declarations.push_back(d->GetParName() + " " +
                               (d->GetIOType() == ioInput ? "INPUT " : "OUTPUT ") +
                               kTypeWords[d->GetType()] + (d->GetIsArray() ? " array" : ""));
    }
    return declarations;
}

class SampleLibrary : public testing::Test {
  protected:
    void SetUp() override {
        library = StagedProgramFolder() + "/LIBRARY";
        ASSERT_TRUE(fs::is_directory(library)) << library;
    }
    std::string library;
};

TEST_F(SampleLibrary, EveryFolderDescriptionReadsWithItsPictures) {
    int32_t folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
        if (!entry.is_directory()) continue;
        std::string name = entry.path().filename().string();
        // A device's template lies in the folder named like its description.
        if (fs::exists(entry.path().string() + ".alg")) continue;
        std::string description = (entry.path() / (name + ".dir")).string();
        ASSERT_TRUE(fs::exists(description)) << description;
        TTestPictureLoader loader;
        TFolder folder(entry.path().string(), false);
        ASSERT_TRUE(folder.LoadFromFile(description, loader)) << description;
        EXPECT_NE(folder.GetMetafile(), nullptr) << description;
        EXPECT_NE(folder.GetSMetafile(), nullptr) << description;
        EXPECT_NE(folder.GetComment(), name) << "a comment of its own: " << description;
        ++folders;
    }
    EXPECT_GE(folders, 3);
}

TEST_F(SampleLibrary, EveryItemAgreesWithTheTranslatorsInterface) {
    std::map<std::string, TEntry> functions;
    std::set<std::string> devices, included;
    ReadLibrary(library + "/library.20.xml", functions, devices, included);
    ASSERT_FALSE(functions.empty());

    std::map<std::string, std::unique_ptr<TLibFunction>> items;
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
        if (entry.path().extension() != ".alg") continue;
        auto item = std::make_unique<TLibFunction>();
        ASSERT_TRUE(item->LoadFromFile(entry.path().string())) << entry.path();
        std::string function = item->GetFunction();
        EXPECT_TRUE(items.emplace(function, std::move(item)).second) << "twice: " << function;
    }

    // Every entry placed on diagrams has its item, and every item but the
    // container names an entry.
    std::set<std::string> placed;
    for (const auto& [name, entry] : functions)
        if (!included.count(name)) placed.insert(name);
    for (const std::string& name : placed) EXPECT_TRUE(items.count(name)) << name;
    for (const auto& [name, item] : items) {
        if (name == "GROUP") {
            EXPECT_TRUE(item->GetContainer());
            EXPECT_FALSE(functions.count(name));
            continue;
        }
        ASSERT_TRUE(placed.count(name)) << name << " is no entry placed on diagrams";
        SCOPED_TRACE(name);
        EXPECT_EQ(ItemDeclarations(*item),
                  InterfaceDeclarations(library + "/" + functions[name].Interface));
        bool device = devices.count(name) > 0;
        EXPECT_EQ(item->GetLevel(), blDevice);
        EXPECT_EQ(item->GetUnderLevel(), device ? blProject : blDevice);
        EXPECT_EQ(item->GetHasLists(), device);
        if (!device) {
            EXPECT_EQ(item->GetTerminals(), nullptr);
            continue;
        }
        // One terminal per element of each channel array, named after it.
        std::map<std::string, int32_t> terminals;
        for (const TTerminal* t = item->GetTerminals(); t; t = ChainNext(t)) {
            int32_t index = t->IndexInArray(item->GetTerminals());
            EXPECT_EQ(t->GetTermName(), t->GetArrName() + std::to_string(index + 1));
            ++terminals[t->GetArrName()];
        }
        for (const TFuncPar* d = item->GetFirstFuncPar(); d; d = d->GetNext()) {
            if (kCrossDevicePins.count(d->GetParName())) continue;
            EXPECT_EQ(terminals[d->GetParName()], d->GetDim()) << d->GetParName();
            EXPECT_EQ(d->GetDimMin(), d->GetDim()) << d->GetParName();
            EXPECT_EQ(d->GetDimMax(), d->GetDim()) << d->GetParName();
        }
    }
    for (const std::string& device : devices) EXPECT_TRUE(items.count(device)) << device;
}

TEST_F(SampleLibrary, ProjectDescriptionInTheProgramFolder) {
    TLibFunction main;
    ASSERT_TRUE(fs::exists(StagedProgramFolder() + "/MAIN.alg"));
    ASSERT_TRUE(main.LoadFromFile(StagedProgramFolder() + "/MAIN.alg"));
    EXPECT_EQ(main.GetLevel(), blProject);
    std::vector<std::string> names;
    for (const TExtraList* list = main.GetExtraLists(); list; list = ChainNext(list)) {
        names.push_back(list->GetListName());
        EXPECT_FALSE(list->GetComment().empty()) << list->GetListName();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"_WATCH", "_WEBPANEL", "_ALARMS", "_MODEM",
                                                "_ARCHIVE", "_UPPERLEVEL"}));
}

}  // namespace
