/*
 * Gathers the parameters of a block's subtree into named lists, checks the entry names and writes
 * the lists as XML or plain text. A caller gathers first, then checks and writes with the same
 * list chains. Gathered lists are matched to the chains by position alone, parameter lists before
 * extra lists, so the chains must not change in between. The writing methods first turn the chains
 * into FTabs and set FWebPanelPath; WriteTabsXml reads both and relies on them belonging to the
 * current device.
 */
#include "model/devicelists.h"

#include <fstream>
#include <unordered_set>

#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/checks.h"
#include "model/exportids.h"
#include "model/extralist.h"
#include "model/parlist.h"
#include "model/valuetext.h"
#include "xml/i18n.h"

namespace {

// Extra lists that are not written with a device's lists: the watch list
// goes into the simulation export only, the upper-level list nowhere.
bool IsDeviceExtraList(const TExtraList& list) {
    return list.GetListName() != "_WATCH" && list.GetListName() != "_UPPERLEVEL";
}

// Gives the first list of that name, or nullptr at the end of the chain; an empty chain is
// allowed.
const TExtraList* FindExtraList(const TExtraList* lists, std::string_view name) {
    while (lists && lists->GetListName() != name) lists = ChainNext(lists);
    return lists;
}

std::string HeaderText(const TAlgoBlock& block, const std::string& path) {
    std::string text = I18N.Translate(IsDevice(block) ? "DEVICE" : "ALGOBLOCK");
    text += ".";
    text += block.GetFunctionName();
    text += ".";
    text += path;
    return text;
}

// The walk goes upward, so the blocks are collected leaf first and read backwards: PIDs 12, 4, 1
// on the way up give "_1_4_12".
std::string BlockPath(const TAlgoBlock& block) {
    std::vector<const TAlgoBlock*> line;
    for (const TAlgoBlock* at = &block; at; at = at->GetOwnerBlock()) line.push_back(at);
    std::string path;
    for (auto at = line.rbegin(); at != line.rend(); ++at) path += "_" + std::to_string((*at)->GetPID());
    return path;
}

// The path is extended on the way down instead of being rebuilt for each block, so it must keep
// the form BlockPath produces: a child with PID 12 under "_1_4" gets "_1_4_12".
void Fill(TAlgoBlock& block, TGatheredLists& gathered, const std::string& path) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        Fill(*child, gathered, path + "_" + std::to_string(child->GetPID()));
    std::string header = HeaderText(block, path);
    for (TPars* par = block.GetPars(); par; par = ChainNext(par)) {
        // Names and Lists go in together because equal indexes belong together. The header is set
        // on each parameter, whether or not it entered a list, and replaces the one from an
        // earlier gathering.
        par->AddToDeviceLists(gathered.Lists, gathered.Names, block.GetExtraLists());
        par->SetBlockName(header);
    }
}

const char* LowerTypeName(TParType type) {
    // The names stand in the order of the TParType values. A new type needs its name at the
    // matching index, or the table would hold a null pointer there.
    static const char* const names[kParTypeCount] = {"bool", "int", "float", "time", "date", "string"};
    return type >= 0 && type < kParTypeCount ? names[type] : "";
}

// Appends the whole file to out; false when it cannot be read.
bool CopyFile(const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Inserting an empty buffer would mark out as failed.
    if (in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    return !in.bad();
}

}  // namespace

// P and B identify the source while the other elements describe the entry, so for an output fed
// through a line they may speak of different parameters.
void WriteListItemXml(std::ostream& out, const std::string& name, const TPars& entry,
                      const TPars& source, TExportIds& ids) {
    out << "\n<T>";
    WriteXmlElement("N", name, out);
    WriteXmlElement("P", std::to_string(ids.IdOf(&source)), out);
    // A source without an owner gets no B element.
    if (const TOneDirect* block = source.GetOwner())
        WriteXmlElement("B", std::to_string(ids.IdOf(block)), out);
    WriteXmlElement("U", entry.GetUnits(), out);
    WriteXmlElement("D", std::to_string(entry.GetDot()), out);
    WriteXmlElement("t", LowerTypeName(entry.GetType()), out);
    WriteXmlElement("i", entry.GetIOType() == ioInput ? "input" : "output", out);
    out << "</T>";
}

// Every list must be added before the filling starts, since entries can only go to lists already
// there. Extra lists that are not written later are added too, which keeps the indexes in step:
// with two parameter lists and three extra lists, the extra lists hold indexes 2 to 4.
void GatherDeviceLists(TAlgoBlock& device, TGatheredLists& gathered) {
    for (const TParList* list = device.GetParLists(); list; list = ChainNext(list))
        gathered.Add(list->GetListName());
    for (const TExtraList* list = device.GetExtraLists(); list; list = ChainNext(list))
        gathered.Add(list->GetListName());
    FillListEntries(device, gathered);
}

void GatherWatchList(TAlgoBlock& block, TGatheredLists& gathered) {
    // Returning without adding anything leaves a fresh gathered at size 0, which CheckWatchList
    // and SetWatchTab take as having no watch list.
    if (!FindExtraList(block.GetExtraLists(), "_WATCH")) return;
    gathered.Add("_WATCH");
    FillListEntries(block, gathered);
}

void FillListEntries(TAlgoBlock& block, TGatheredLists& gathered) {
    Fill(block, gathered, BlockPath(block));
}

std::string GetBlockHeaderText(const TAlgoBlock& block) { return HeaderText(block, BlockPath(block)); }

bool CheckGatheredList(const TNamedPars& list, std::string& name) {
    // The views point into the list's own strings, so the list must stay unchanged during the
    // check. For "A", "B", "A" the third insert fails and name becomes "A"; "A" and "a" count as
    // different. On success name is left as it was.
    std::unordered_set<std::string_view> seen;
    seen.reserve(list.size());
    for (const auto& entry : list) {
        if (entry.first.empty() || !seen.insert(entry.first).second) {
            name = entry.first;
            return false;
        }
    }
    return true;
}

const TPars* ListEntrySource(const TPars& entry) {
    // An input is its own source even when a line feeds it; only outputs are followed.
    if (entry.GetIOType() == ioOutput && entry.GetLine()) return FindLineSource(entry);
    return &entry;
}

bool TListWriter::CheckLists(const TParList* parLists, const TExtraList* extraLists,
                             const TGatheredLists& gathered, std::string& label,
                             std::string& name) {
    // One index runs through both loops, so the extra lists carry on where the parameter lists
    // stopped.
    size_t index = 0;
    for (const TParList* list = parLists; list; list = ChainNext(list), ++index) {
        if (index < gathered.size() && !CheckGatheredList(gathered.Lists[index], name)) {
            label = list->GetListName();
            return false;
        }
    }
    for (const TExtraList* list = extraLists; list; list = ChainNext(list), ++index) {
        // A skipped list still advances the index, because the loop header does the counting. With
        // two parameter lists and the extra lists "_WATCH" and "X", "X" is checked against
        // gathered list 3.
        if (!list->GetRename() || !IsDeviceExtraList(*list)) continue;
        if (index < gathered.size() && !CheckGatheredList(gathered.Lists[index], name)) {
            label = list->GetComment();
            return false;
        }
    }
    return true;
}

bool TListWriter::CheckWatchList(const TExtraList* extraLists, const TGatheredLists& gathered,
                                 std::string& label, std::string& name) {
    const TExtraList* watch = FindExtraList(extraLists, "_WATCH");
    // GatherWatchList adds a single list, hence index 0. A missing watch list or an empty
    // gathering passes.
    if (!watch || gathered.size() == 0 || CheckGatheredList(gathered.Lists[0], name)) return true;
    label = watch->GetComment();
    return false;
}

bool TListWriter::CheckDeviceLists(TMessageList& messages, const TAlgoBlock& device,
                                   const TGatheredLists& gathered) {
    std::string label, name;
    if (CheckLists(device.GetParLists(), device.GetExtraLists(), gathered, label, name))
        return true;
    ReportListError(messages, device, label, name);
    return false;
}

void TListWriter::SetDeviceTabs(const TParList* parLists, const TExtraList* extraLists,
                                const TGatheredLists& gathered) {
    // The writer is reused from device to device, so the previous tabs have to go first. The new
    // ones keep pointers into the chains and are valid only as long as those lists live.
    FTabs.clear();
    size_t index = 0;
    for (const TParList* list = parLists; list; list = ChainNext(list), ++index)
        if (index < gathered.size()) FTabs.push_back(TTab{list, nullptr, index});
    // A tab's position and its gathered index part ways once a list is left out: one parameter
    // list followed by "_WATCH" and "X" gives tabs 0 and 1 with gathered indexes 0 and 2.
    for (const TExtraList* list = extraLists; list; list = ChainNext(list), ++index)
        if (index < gathered.size() && IsDeviceExtraList(*list))
            FTabs.push_back(TTab{nullptr, list, index});
}

void TListWriter::SetWatchTab(const TExtraList* extraLists, const TGatheredLists& gathered) {
    FTabs.clear();
    const TExtraList* watch = FindExtraList(extraLists, "_WATCH");
    if (watch && gathered.size() > 0) FTabs.push_back(TTab{nullptr, watch, 0});
}

bool TListWriter::WriteTabsXml(const TGatheredLists& gathered, std::ostream& out,
                               TExportIds& ids, bool watch) {
    bool read = true;
    std::vector<std::pair<const std::pair<std::string, TPars*>*, const TPars*>> items;
    for (const TTab& tab : FTabs) {
        // An extra list gets one more underscore in the export, so "_ALARMS" becomes "__ALARMS",
        // the form the comparisons below expect; a parameter list keeps its name.
        std::string exported =
            tab.ParList ? tab.ParList->GetListName() : "_" + tab.ExtraList->GetListName();
        // The path doubles as the mark of a master; with an empty one the web-panel list is
        // dropped and the alarm list is treated like the others.
        bool master = !FWebPanelPath.empty();
        if (exported == "__WEBPANEL") {
            if (!master) continue;
            out << "\n<L>";
            WriteXmlElement("N", exported, out);
            // CopyFile stands before the && so that it runs even after an earlier file failed;
            // otherwise one unreadable file would suppress the next.
            read = CopyFile(FWebPanelPath, out) && read;
            out << "</L>";
            continue;
        }
        // Sources are resolved before anything is written, because only then is it known whether
        // an entry remains and the L element is needed.
        items.clear();
        for (const auto& entry : gathered.Lists[tab.Gathered]) {
            // The simulator refuses a STRING on its watch list, and with it
            // the whole export.
            if (watch && entry.second->GetType() == ptString) continue;
            if (const TPars* source = ListEntrySource(*entry.second)) items.emplace_back(&entry, source);
        }
        // A master's alarm list is written even without entries, since the alarm file still has to
        // go inside it.
        bool alarms = master && exported == "__ALARMS";
        if (items.empty() && !alarms) continue;
        out << "\n<L>";
        WriteXmlElement("N", exported, out);
        for (const auto& [entry, source] : items)
            WriteListItemXml(out, entry->first, *entry->second, *source, ids);
        if (alarms) read = CopyFile(FWebPanelPath + "A", out) && read;
        out << "</L>";
    }
    return read;
}

bool TListWriter::WriteListsXml(const TParList* parLists, const TExtraList* extraLists,
                                const TGatheredLists& gathered, std::ostream& out,
                                const std::string& webPanelPath, TExportIds& ids) {
    // Both members must be set before WriteTabsXml, or it would use the lists or the path of the
    // previous call.
    SetDeviceTabs(parLists, extraLists, gathered);
    FWebPanelPath = webPanelPath;
    return WriteTabsXml(gathered, out, ids, false);
}

void TListWriter::WriteWatchListXml(const TExtraList* extraLists, const TGatheredLists& gathered,
                                    std::ostream& out, TExportIds& ids) {
    SetWatchTab(extraLists, gathered);
    FWebPanelPath.clear();
    // The result can be dropped: with the path cleared no file is copied, so nothing can fail to
    // be read.
    WriteTabsXml(gathered, out, ids, true);
}

void TListWriter::WriteListsText(const TParList* parLists, const TExtraList* extraLists,
                                 const TGatheredLists& gathered, std::ostream& out,
                                 const TListItemTextWriter& writeItem) {
    SetDeviceTabs(parLists, extraLists, gathered);
    FWebPanelPath.clear();
    for (size_t position = 0; position < FTabs.size(); ++position) {
        const TTab& tab = FTabs[position];
        const TNamedPars& entries = gathered.Lists[tab.Gathered];
        // An empty list is skipped but keeps its number: if the list at position 0 is empty, the
        // next one is still written as 1. Sources are not looked at yet, so a list whose entries
        // all lack one still gets its braces.
        if (entries.empty()) continue;
        out << '\t' << I18N.Translate("LIST") << " = ";
        // A parameter list is headed by its position, which is why its name follows on a line of
        // its own; an extra list is headed by its name, without the added underscore of the XML.
        if (tab.ParList)
            out << position;
        else
            out << tab.ExtraList->GetListName();
        out << "\n\t{\n";
        if (tab.ParList) {
            out << "\t\t";
            WriteKeyValue(I18N.Translate("NAME"), tab.ParList->GetListName(), out, true);
        }
        for (const auto& [name, entry] : entries)
            if (const TPars* source = ListEntrySource(*entry)) writeItem(out, name, *entry, *source);
        out << "\t}\n";
    }
}
