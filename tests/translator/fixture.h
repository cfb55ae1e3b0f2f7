#pragma once

#include <map>
#include <memory>
#include <string>

#include "tests/support/runprogram.h"
#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/project.h"

namespace gorlixtest {

// A temporary folder whose path ends with the separator, as the output
// prefixes of the translator are formed from it.
class TTempDir {
  public:
    const std::string& Path() const { return FPath; }

  private:
    TTempFolder FFolder;
    std::string FPath = FFolder.Path() + "/";
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// File name -> content, written below a folder.
using TFiles = std::map<std::string, std::string>;
void WriteFiles(const std::string& folder, const TFiles& files);

// A document under the declaration the editor writes.
std::string Document(const std::string& body);

// The library of the model tests: functions with every kind of parameter,
// device types with and without a default source.
TFiles StandardLibrary();

// A library written into a folder of its own and loaded from there.
class TLibraryFixture {
  public:
    explicit TLibraryFixture(const TFiles& files);
    TLibrary& Library() { return *FLibrary; }
    TResult LoadResult() const { return FLoad; }
    const std::string& Folder() const { return FDir.Path(); }

  private:
    TTempDir FDir;
    TResult FLoad;
    std::unique_ptr<TLibrary> FLibrary;
};

// An export run through every pass against a library. Fails the test when
// the export does not read.
class TTranslation {
  public:
    TTranslation(const TFiles& library, const std::string& exportText);
    TAlgoBlock& Root() { return *FRoot; }
    TProject& Project() { return *FProject; }
    TLibrary& Library() { return FLibrary.Library(); }
    TResult RunResult() const { return FRun; }

    // The first block with that ID, failing the test when there is none.
    TAlgoBlock& Block(int id);
    // The parameter with that ID in the block with that ID.
    TPars& Par(int blockId, int parId);
    bool HasBlock(int id) { return Root().FindBlock(id) != nullptr; }
    TParList& List(int blockId, const char* name);
    // A file the run wrote, by its name behind the prefix "x".
    std::string Output(const std::string& name) const { return ReadText(FOutput.Path() + "x" + name); }

  private:
    TLibraryFixture FLibrary;
    TTempDir FOutput;
    std::unique_ptr<TAlgoBlock> FRoot;
    std::unique_ptr<TProject> FProject;
    TResult FRun;
};

}  // namespace gorlixtest
