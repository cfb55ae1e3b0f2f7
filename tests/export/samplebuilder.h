// The sample projects as the editor would store them, built over the model:
// each project lies in a folder of its own ("<name>.m/<name>.m.ab", its
// description "<name>.m.alg" beside the folder), each device folder-style
// inside it. The same builder makes the small projects of the export
// program's golden cases.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/algoblock.h"
#include "model/libfunction.h"

class TPars;

// Library items by function name: the sample library's descriptions and
// items made from description texts (functions of the simulation
// libraries, which the sample library does not describe).
class TSampleLibrary {
  public:
    // Reads every ".alg" below folder; false, with the first bad file in
    // *error, when one does not read.
    bool Load(const std::string& folder, std::string* error);
    // Adds an item from its description text; false when it does not read.
    bool AddText(const std::string& text);
    // nullptr when no item has that function.
    const TLibFunction* Find(const std::string& function) const;

  private:
    std::map<std::string, std::unique_ptr<TLibFunction>> FItems;
};

// One project under construction. Blocks are laid out on their diagram in
// rows of four, in the order they are added.
class TSampleProject {
  public:
    // The root made from the main project description (MAIN.alg), which
    // must be the model's project description while the project lives.
    TSampleProject(const TSampleLibrary& library, const TLibFunction& description,
                   const std::string& projectName);
    ~TSampleProject();

    TAlgoBlock& Root() { return *FRoot; }
    // A device of the library type below the root, a container stored in
    // the folder named folder.
    TAlgoBlock& Device(const std::string& type, const std::string& folder,
                       const std::string& deviceName, int32_t netNum, TNetRole role);
    // A plain block (a container for a container item, stored in folder).
    TAlgoBlock& Block(TAlgoBlock& owner, const std::string& function,
                      const std::string& folder = std::string());

    // The parameter of that name ("DI[3]" for an array element); records a
    // failure and returns a spare one when the block has none.
    TPars& Par(TAlgoBlock& block, const std::string& name);
    // The value from its text, and the constant flag.
    TPars& Set(TAlgoBlock& block, const std::string& name, const std::string& value,
               bool isConst = false);
    // Gives the array count elements: the last ones go, new ones follow
    // the last element in the parameter chain.
    void Resize(TAlgoBlock& block, const std::string& array, int32_t count);
    // A line from source to holder, held by holder.
    void Line(TPars& source, TPars& holder);
    // A numbered link between two pins of one diagram.
    void Link(TPars& a, TPars& b);
    // Binds the device's terminal of that name to a parameter.
    void Bind(TAlgoBlock& device, const std::string& terminal, TPars& par);
    // A parameter list of the device.
    void List(TAlgoBlock& device, const std::string& name);
    // par as entry entryName of the device list listName.
    TPars& Enter(TPars& par, const std::string& listName, const std::string& entryName,
                 const std::string& units = std::string(), int32_t dot = 0);
    // par as a member of the project's extra list listName (e.g. "_ALARMS").
    TPars& Join(TPars& par, const std::string& listName, const std::string& name = std::string());

    // Saves the project as "<folder>/<name>.m/<name>.m.ab" with every
    // container, children first; false with the reason in *error.
    bool Save(const std::string& folder, const std::string& name, std::string* error);
    // What went wrong while building; empty when nothing did.
    const std::vector<std::string>& Faults() const { return FFaults; }

  private:
    void Place(TAlgoBlock& block);
    const TLibFunction* Item(const std::string& function);

    const TSampleLibrary& FLibrary;
    std::unique_ptr<TAlgoBlock> FRoot;
    // Container blocks and the folder each is stored in, relative to the
    // folder of its owner's file.
    std::vector<std::pair<TAlgoBlock*, std::string>> FFolders;
    std::vector<std::string> FFaults;
};

// A project and where it is stored: "<Folder>/<Name>.m/<Name>.m.ab" beside
// "<Folder>/<Name>.m.alg".
struct TSampleDefinition {
    std::string Name;
    // The project's name (its root's comment and device name).
    std::string ProjectName;
    // Relative to the source tree.
    std::string Folder;
    std::function<void(TSampleProject&)> Build;
    // Files removed after saving (relative to Folder), as a project that
    // lost them.
    std::vector<std::string> Removed = {};
    // Its export is the simulation export, not the compilation export.
    bool Simulation = false;
};

// The sample projects of data/samples and the golden cases' projects.
const std::vector<TSampleDefinition>& SampleDefinitions();
// Items the samples use that the sample library lacks (functions of the
// simulation libraries); false when one does not read.
bool AddSimulationItems(TSampleLibrary& library);
