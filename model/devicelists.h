// The lists of a device: its parameter lists and the project's extra
// lists, gathered from the device's whole subtree, checked for empty and
// repeated entry names and written into the exports.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/pars.h"

class TAlgoBlock;
class TExportIds;
class TExtraList;
class TMessageList;
class TParList;

// The entries of a device's lists for one export: Lists[i] holds the
// entries of the list called Names[i].
struct TGatheredLists {
    std::vector<std::string> Names;
    std::vector<TNamedPars> Lists;

    void Add(std::string name) {
        Names.push_back(std::move(name));
        Lists.emplace_back();
    }
    size_t size() const { return Lists.size(); }
};

// One list per parameter list of the device (in chain order), then one
// per extra list of its chain, each filled from the device's subtree.
void GatherDeviceLists(TAlgoBlock& device, TGatheredLists& gathered);
// One list, "_WATCH", when the block's extra lists have one by that name;
// otherwise none.
void GatherWatchList(TAlgoBlock& block, TGatheredLists& gathered);
// Adds the entries of block's subtree to the gathered lists: the children
// first, each with its own subtree, then the block's own parameters; every
// parameter passed learns the header text of its block.
void FillListEntries(TAlgoBlock& block, TGatheredLists& gathered);
// A block's header in the plain-text description: the translated "DEVICE"
// (for a device) or "ALGOBLOCK", ".", FunctionName, "." and "_" with the
// PID of each block from the root down to it.
std::string GetBlockHeaderText(const TAlgoBlock& block);

// Whether no entry of the list has an empty name or one an earlier entry
// has; otherwise false with the first such name in name.
bool CheckGatheredList(const TNamedPars& list, std::string& name);

// Writes one plain-text list entry with the parameter that feeds it.
using TListItemTextWriter =
    std::function<void(std::ostream& out, const std::string& name, const TPars& entry,
                       const TPars& source)>;

// Checks and writes the gathered lists of one device at a time. The lists
// to write (its tabs) and the web-panel file stay until the next call.
class TListWriter {
  public:
    // One list that is written: a parameter list or an extra list, and the
    // gathered list that holds its entries.
    struct TTab {
        const TParList* ParList = nullptr;
        const TExtraList* ExtraList = nullptr;
        size_t Gathered = 0;
    };

    // The lists of every parameter list, then of every renaming extra list
    // but "_WATCH" and "_UPPERLEVEL"; false at the first empty or repeated
    // name, with the list's label (a parameter list's name, an extra list's
    // comment) and the name (empty for an unnamed entry). gathered comes
    // from GatherDeviceLists for the device that holds the lists.
    static bool CheckLists(const TParList* parLists, const TExtraList* extraLists,
                           const TGatheredLists& gathered, std::string& label, std::string& name);
    // The same for the watch list gathered by GatherWatchList.
    static bool CheckWatchList(const TExtraList* extraLists, const TGatheredLists& gathered,
                               std::string& label, std::string& name);
    // Checks a device's lists and reports the first failure as an error
    // line; false then.
    static bool CheckDeviceLists(TMessageList& messages, const TAlgoBlock& device,
                                 const TGatheredLists& gathered);

    // The device's "L" elements of the compilation export. webPanelPath is
    // the export's web-panel file for the master, empty for a slave: the
    // master's web-panel list is that file, its alarm list is followed by
    // the alarm file (webPanelPath with "A"). false when one of those
    // files could not be read (what could be read is written).
    bool WriteListsXml(const TParList* parLists, const TExtraList* extraLists,
                       const TGatheredLists& gathered, std::ostream& out,
                       const std::string& webPanelPath, TExportIds& ids);
    // The watch list's "L" element of the simulation export.
    void WriteWatchListXml(const TExtraList* extraLists, const TGatheredLists& gathered,
                           std::ostream& out, TExportIds& ids);
    // The LIST blocks of the plain-text device description.
    void WriteListsText(const TParList* parLists, const TExtraList* extraLists,
                        const TGatheredLists& gathered, std::ostream& out,
                        const TListItemTextWriter& writeItem);

    const std::vector<TTab>& GetTabs() const { return FTabs; }
    const std::string& GetWebPanelPath() const { return FWebPanelPath; }

  private:
    void SetDeviceTabs(const TParList* parLists, const TExtraList* extraLists,
                       const TGatheredLists& gathered);
    void SetWatchTab(const TExtraList* extraLists, const TGatheredLists& gathered);
    bool WriteTabsXml(const TGatheredLists& gathered, std::ostream& out, TExportIds& ids,
                      bool watch);

    std::vector<TTab> FTabs;
    std::string FWebPanelPath;
};

// One "T" element of a list: the entry's name, its source and the source's
// block by their identities, then the entry's units, precision, type and
// direction.
void WriteListItemXml(std::ostream& out, const std::string& name, const TPars& entry,
                      const TPars& source, TExportIds& ids);

// The source a list entry names: for an output with a line what drives the
// line, else the entry itself; nullptr when the line leads nowhere, and the
// entry is then left out.
const TPars* ListEntrySource(const TPars& entry);
