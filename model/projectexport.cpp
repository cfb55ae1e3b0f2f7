/*
 * Exports a project as XML for simulation, as XML for compilation or as plain text, through a file
 * that is committed as the last step. One TExporter serves one run and holds what its steps share:
 * the export numbers, the list writer, the web panel path and the flags on what has been written.
 * The XML runs first number the tree, then write it recursively, with nested blocks ahead of a
 * block's own parameters. A compilation also writes two temporary list files, which the master
 * device's part reads back before they are removed. Problems found on the way go to the message
 * list of the report.
 */
#include "model/projectexport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "model/algoblock.h"
#include "model/checks.h"
#include "model/devicelists.h"
#include "model/devicetable.h"
#include "model/exportids.h"
#include "model/extralist.h"
#include "model/fileutils.h"
#include "model/messagelist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "model/valuetext.h"
#include "xml/atomicfile.h"
#include "xml/codepage.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

uint32_t IdOf(TExportIds& ids, const TOneDirect* object) { return ids.IdOf(object); }

void WriteId(std::string_view name, TExportIds& ids, const TOneDirect* object, std::ostream& out) {
    WriteXmlElement(name, std::to_string(IdOf(ids, object)), out);
}

std::string Header() {
    // The declaration names the code page in force: with 1251 it reads encoding='Windows-1251'.
    return "<?xml version='1.0' encoding='Windows-" + std::to_string(GetCodePage()) + "' ?>\n";
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    // An empty folder gives the bare name, not a path from the root. Folders "a" and "a/" both
    // give "a/x" for the name x.
    if (folder.empty()) return std::string(name);
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string FolderOf(const std::string& path) {
    std::string folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

// A block without an owner is its own root.
const TAlgoBlock& RootOf(const TAlgoBlock& block) {
    const TAlgoBlock* at = &block;
    while (at->GetOwnerBlock()) at = at->GetOwnerBlock();
    return *at;
}

// The extra lists the list files read membership against: those of the
// first block, from the exported one down, that has any.
const TExtraList* FindExtraLists(const TAlgoBlock& block) {
    if (block.GetExtraLists()) return block.GetExtraLists();
    // The search goes depth first: a child's whole subtree comes before its next sibling.
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        if (const TExtraList* lists = FindExtraLists(*child)) return lists;
    return nullptr;
}

// Numbers the blocks and parameters in the order their "I" elements come,
// so that a "P" or "B" that refers forward, and the list files written
// before the export, name the same numbers.
void NumberTree(const TAlgoBlock& block, TExportIds& ids, bool skipModels) {
    // Leaves out a block with a model together with its subtree, by the same test as
    // WriteBlockXmlForCompilation. The two must agree, or the numbers no longer follow the order
    // of the written elements.
    if (skipModels && block.GetModel()) return;
    // The result is dropped because asking for a number is what assigns it.
    IdOf(ids, &block);
    // Children come before parameters, as in both XML writers. A block A with a parameter p and a
    // child B with a parameter q is numbered A, B, q, p.
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        NumberTree(*child, ids, skipModels);
    for (const TPars* par = block.GetPars(); par; par = ChainNext(par)) IdOf(ids, par);
}

// itemName decides whether a parameter belongs in the file and supplies its name there. The string
// is reused from one parameter to the next, so an itemName that returns true must have set it.
template <class TItemName>
void WriteListFileItems(const TAlgoBlock& block, std::ostream& out, const TExtraList* extraLists,
                        TExportIds& ids, const TItemName& itemName) {
    std::string name;
    for (const TPars* par = block.GetPars(); par; par = ChainNext(par)) {
        if (!itemName(block, *par, name)) continue;
        // An entry for which ListEntrySource finds nothing is left out without a message here.
        if (const TPars* source = ListEntrySource(*par))
            WriteListItemXml(out, name, *par, *source, ids);
    }
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        WriteListFileItems(*child, out, extraLists, ids, itemName);
}

// The lines and counts of one export run.
class TExporter {
  public:
    explicit TExporter(TExportReport report) : FReport(report) {}

    bool WriteSimulation(TAlgoBlock& block, const std::string& path, std::string* error);
    bool WriteCompilation(TAlgoBlock& project, const std::string& path, std::string* error);
    bool WritePlainText(TAlgoBlock& project, const std::string& path, std::string* error);
    // An error line of the message window; false, with what in *error.
    bool Fail(const std::string& what, std::string* error);

  private:
    void WriteParameters(TAlgoBlock& block, std::ostream& out);
    void WriteParXml(TAlgoBlock& block, TPars& par, std::ostream& out);
    // exported is true for the block the run was started on and false for the blocks below it.
    void WriteBlockXmlForSimulation(TAlgoBlock& block, std::ostream& out, bool exported);
    void WriteBlockXmlForCompilation(TAlgoBlock& block, std::ostream& out);
    void WriteDeviceXml(TAlgoBlock& device, std::ostream& out);
    void WriteTerminalsXml(const TAlgoBlock& device, std::ostream& out);
    void WriteBlockText(TAlgoBlock& block, std::ostream& out, const std::string& path);
    // Writes the list files at webPanelPath and webPanelPath + "A".
    void WriteListFiles(const TAlgoBlock& project, const std::string& webPanelPath);
    void ReportFileError(const std::string& what);

    TExportReport FReport;
    TExportIds FIds;
    TListWriter FLists;
    // Filled by a compilation run alone; the alarm file has the same path with "A" behind it.
    std::string FWebPanelPath;
    bool FListFilesWritten = true;
    bool FWatchWritten = false;
};

// The message window gets the path in its shown form, *error the text as it came. The result is
// false in every case, so that callers can return the call directly.
bool TExporter::Fail(const std::string& what, std::string* error) {
    // The file layer's reasons name paths as they are on disk.
    ReportFileError(ShownPath(what));
    if (error) *error = what;
    return false;
}

void TExporter::ReportFileError(const std::string& what) {
    FReport.Messages.AddMessage(svError, I18N.Translate("Export failed: ") + what);
}

void TExporter::WriteParXml(TAlgoBlock& block, TPars& par, std::ostream& out) {
    TPars* source = FindSignalSource(par);
    out << "\n<P>";
    WriteId("I", FIds, &par, out);
    WriteXmlElement("N", StripBracketedPart(par.GetParameterName()), out);
    // A constant input gets C, a constant output L, and a parameter that is not constant neither
    // of them.
    if (par.GetConst()) WriteXmlElement(par.GetIOType() == ioInput ? "C" : "L", "TRUE", out);
    WriteXmlElement("V", ExportValueText(par), out);
    if (source) {
        WriteId("P", FIds, source, out);
        WriteId("B", FIds, source->GetOwner(), out);
    }
    out << "</P>";
    // The checks run while the tree is written, so their messages come in the order of the
    // parameters in the file. Their outcome does not stop the export.
    CheckParameter(FReport.Messages, block, par, source);
}

void TExporter::WriteParameters(TAlgoBlock& block, std::ostream& out) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par)) WriteParXml(block, *par, out);
}

void TExporter::WriteBlockXmlForSimulation(TAlgoBlock& block, std::ostream& out, bool exported) {
    out << "\n<A>";
    WriteId("I", FIds, &block, out);
    WriteXmlElement("T", IsDevice(block) ? "DEVICE" : "FUNCTION", out);
    WriteXmlElement("F", block.GetFunctionName(), out);
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        WriteBlockXmlForSimulation(*child, out, false);
    WriteParameters(block, out);
    // A device carries its own watch list. The exported block is finished last, after its whole
    // subtree, so by then FWatchWritten tells whether a device below it has been through here; if
    // none has, the exported block writes the list itself.
    if (IsDevice(block) || (exported && !FWatchWritten)) {
        TGatheredLists gathered;
        GatherWatchList(block, gathered);
        if (gathered.size() != 0) {
            std::string label, name;
            // A failed check is reported, yet the list is still written.
            if (!TListWriter::CheckWatchList(block.GetExtraLists(), gathered, label, name))
                ReportListError(FReport.Messages, block, label, name);
            FLists.WriteWatchListXml(block.GetExtraLists(), gathered, out, FIds);
            // A block without a device name is identified by its file name.
            WriteXmlElement("N",
                            block.GetDeviceName().empty() ? ShownPath(block.GetFileName())
                                                          : block.GetDeviceName(),
                            out);
        }
        // Set even when nothing was gathered, so a device with an empty watch list also keeps the
        // exported block from writing one.
        FWatchWritten = true;
    }
    out << "</A>";
}

void TExporter::WriteTerminalsXml(const TAlgoBlock& device, std::ostream& out) {
    // Positions within each array, counted in one pass.
    std::unordered_map<std::string, int32_t> positions;
    for (const TTerminal* terminal = device.GetTerminals(); terminal;
         terminal = ChainNext(terminal)) {
        // Counted before the parameter is tested, so a terminal without one still takes up its
        // position: when the second of three has none, the others get 0 and 2. A new array name
        // starts at 0 because the map creates its entry with that value.
        int32_t position = positions[terminal->GetArrName()]++;
        const TPars* par = terminal->GetParameter();
        if (!par) continue;
        out << "\n<E>";
        WriteXmlElement("L", StripBracketedPart(par->GetParameterName()), out);
        WriteXmlElement("D", std::to_string(position), out);
        WriteXmlElement("N", par->GetParName(), out);
        WriteId("P", FIds, par, out);
        out << "</E>";
    }
}

void TExporter::WriteDeviceXml(TAlgoBlock& device, std::ostream& out) {
    FReport.Devices.AddDevice(device, device.GetNetNum());
    std::string name = device.GetDeviceName();
    const std::string& projectName = RootOf(device).GetDeviceName();
    // The project's name follows behind a tab: device PUMP in project PLANT gives PUMP, a tab,
    // PLANT. A project without a name adds nothing, not even the tab.
    if (!projectName.empty()) name += "\t" + projectName;
    WriteXmlElement("N", name, out);
    WriteXmlElement("M", device.GetModification(), out);
    WriteXmlElement("Y", device.GetDeviceType() == nrMaster ? "MASTER" : "SLAVE", out);
    WriteXmlElement("D", GetDateStamp(), out);
    WriteXmlElement("U", std::to_string(device.GetNetNum()), out);
    WriteXmlElement("K", "TRUE", out);
    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    TListWriter::CheckDeviceLists(FReport.Messages, device, gathered);
    // The two branches differ in kind, so this is a copy, which the reference keeps alive to the
    // end of the function. A slave gets an empty path.
    const std::string& panel = device.GetDeviceType() == nrMaster ? FWebPanelPath : std::string();
    // Only the master reads the list files; when they could not be written
    // an error line has said so already.
    if (!FLists.WriteListsXml(device.GetParLists(), device.GetExtraLists(), gathered, out, panel,
                              FIds) &&
        FListFilesWritten)
        ReportFileError(I18N.Translate("cannot read ") + ShownPath(panel));
    WriteTerminalsXml(device, out);
}

void TExporter::WriteBlockXmlForCompilation(TAlgoBlock& block, std::ostream& out) {
    if (block.GetModel()) return;
    out << "\n<A>";
    WriteId("I", FIds, &block, out);
    WriteXmlElement("T", IsDevice(block) ? "DEVICE" : "FUNCTION", out);
    WriteXmlElement("F", block.GetFunctionName(), out);
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        WriteBlockXmlForCompilation(*child, out);
    WriteParameters(block, out);
    // The device data go into the same A element, behind the nested blocks and the parameters.
    if (IsDevice(block)) WriteDeviceXml(block, out);
    out << "</A>";
}

bool TExporter::WriteSimulation(TAlgoBlock& block, const std::string& path, std::string* error) {
    FReport.Devices.SetProjectFileName(path);
    TAtomicFile file(path, TFileMode::Binary, TAtomicFile::Unsynced);
    if (!file.Open()) return Fail(file.Error(), error);
    // Blocks with a model are numbered as well, because the simulation writer does not pass over
    // them.
    NumberTree(block, FIds, false);
    std::ostream& out = file.Stream();
    out << Header();
    WriteBlockXmlForSimulation(block, out, true);
    if (!file.Commit()) return Fail(file.Error(), error);
    return true;
}

void TExporter::WriteListFiles(const TAlgoBlock& project, const std::string& webPanelPath) {
    // Looked up once for the whole project, so both files test membership against the same chain
    // of lists, wherever a parameter sits.
    const TExtraList* extraLists = FindExtraLists(project);
    const struct {
        std::string Path;
        void (*Write)(const TAlgoBlock&, std::ostream&, const TExtraList*, TExportIds&);
    } files[] = {{webPanelPath, WriteWebPanelItems}, {webPanelPath + "A", WriteAlarmItems}};
    for (const auto& file : files) {
        std::ofstream out(file.Path, std::ios::binary | std::ios::trunc);
        if (out) file.Write(project, out, extraLists, FIds);
        // Closing flushes what is still buffered, and the stream keeps an earlier failure. The one
        // test after it therefore covers opening, writing and flushing.
        out.close();
        if (!out) {
            ReportFileError(I18N.Translate("cannot write ") + ShownPath(file.Path));
            // The loop goes on, so the second file is still tried and may add an error line of its
            // own.
            FListFilesWritten = false;
        }
    }
}

bool TExporter::WriteCompilation(TAlgoBlock& project, const std::string& path,
                                 std::string* error) {
    FReport.Devices.SetProjectFileName(path);
    // Without a name for the list files nothing is written.
    std::string lookup;
    FWebPanelPath =
        FirstFreeNumberedPath(FolderOf(path), TextToPath(I18N.Translate("ses")), &lookup);
    if (FWebPanelPath.empty()) return Fail(lookup, error);
    TAtomicFile file(path, TFileMode::Binary, TAtomicFile::Unsynced);
    if (!file.Open()) return Fail(file.Error(), error);
    NumberTree(project, FIds, true);
    // Has to come after the numbering, whose numbers the items use, and before the tree, where the
    // master's part reads these files back.
    WriteListFiles(project, FWebPanelPath);
    std::ostream& out = file.Stream();
    out << Header();
    WriteBlockXmlForCompilation(project, out);
    // The network checks add messages but give no result here, so the file is committed whatever
    // they find.
    RunNetworkChecks(FReport.Messages, project);
    // The result is held back until both list files are removed, so that they do not stay behind
    // when the commit fails.
    bool written = file.Commit();
    std::remove(FWebPanelPath.c_str());
    std::remove((FWebPanelPath + "A").c_str());
    if (!written) return Fail(file.Error(), error);
    return true;
}

// Children are written ahead of their parent. Each level adds "_" and its PID to the path: project
// 1, child 4 and grandchild 2 give _1_4_2.
void TExporter::WriteBlockText(TAlgoBlock& block, std::ostream& out, const std::string& path) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        WriteBlockText(*child, out, path + "_" + std::to_string(child->GetPID()));
    bool device = IsDevice(block);
    // Such a block gets no entry of its own, but its children have already been written above.
    if (!device && block.GetContainer()) return;
    out << I18N.Translate(device ? "DEVICE" : "ALGOBLOCK") << '.' << block.GetFunctionName() << '.'
        << path << "\n{\n";
    if (!device) {
        for (TPars* par = block.GetPars(); par; par = ChainNext(par))
            WritePlainDescription(*par, out);
        // A block names the nearest device it belongs to; without one the key is still written,
        // with an empty value.
        const TAlgoBlock* nearest = FindNearestDevice(&block);
        out << '\t';
        WriteKeyValue(I18N.Translate("DEVICE"), nearest ? GetBlockHeaderText(*nearest) : "", out,
                      false);
        out << "}\n";
        return;
    }
    const auto key = [&](const char* name, const std::string& value, bool quoted) {
        out << '\t';
        WriteKeyValue(I18N.Translate(name), value, out, quoted);
    };
    // NAME and MODIFICATION are left out when empty, while TYPE, DATE and NETNUM are written for
    // every device.
    if (!block.GetDeviceName().empty()) key("NAME", block.GetDeviceName(), true);
    if (!block.GetModification().empty()) key("MODIFICATION", block.GetModification(), true);
    key("TYPE", I18N.Translate(block.GetDeviceType() == nrMaster ? "MASTER" : "SLAVE"), false);
    key("DATE", GetDateStamp(), false);
    out << '\t';
    WriteNumberKey(I18N.Translate("NETNUM"), block.GetNetNum(), out);
    for (TPars* par = block.GetPars(); par; par = ChainNext(par)) WritePlainDescription(*par, out);
    TGatheredLists gathered;
    GatherDeviceLists(block, gathered);
    // WriteListItemText is passed as the callback that writes the body of an item.
    FLists.WriteListsText(block.GetParLists(), block.GetExtraLists(), gathered, out,
                          WriteListItemText);
    out << "}\n";
    FReport.Devices.AddDevice(block, block.GetNetNum());
}

bool TExporter::WritePlainText(TAlgoBlock& project, const std::string& path, std::string* error) {
    FReport.Devices.SetProjectFileName(path);
    TAtomicFile file(path, TFileMode::Binary, TAtomicFile::Unsynced);
    if (!file.Open()) return Fail(file.Error(), error);
    // No numbering is needed first, because the text refers to blocks and parameters by header and
    // name.
    WriteBlockText(project, file.Stream(), "_" + std::to_string(project.GetPID()));
    if (!file.Commit()) return Fail(file.Error(), error);
    return true;
}

// What feeds a parameter in the plain-text description: the header text of
// the source's block and the source's name.
std::string PlainSourceText(const TPars& source) {
    // The owner is taken to be a block without a check. When there is no owner, the text begins
    // with the dot.
    const auto* block = static_cast<const TAlgoBlock*>(source.GetOwner());
    std::string text = block ? GetBlockHeaderText(*block) : std::string();
    text += '.';
    text += source.GetParameterName();
    return text;
}

}  // namespace

bool WriteSimulationExport(TAlgoBlock& block, const std::string& path, TExportReport report,
                           std::string* error) {
    // A new exporter for each call starts with fresh numbers and flags, so nothing carries over
    // from an earlier export.
    return TExporter(report).WriteSimulation(block, path, error);
}

std::string ExportForSimulation(TAlgoBlock& block, TExportReport report) {
    std::string path = JoinPath(block.GetProjectDir(), kSimulationExportName);
    // The caller learns of a failure from the empty path; the reason goes to the message list.
    return WriteSimulationExport(block, path, report) ? path : std::string();
}

bool WriteCompilationExport(TAlgoBlock& project, TExportMode mode, const std::string& path,
                            TExportReport report, std::string* error) {
    TExporter exporter(report);
    return mode == emPlainText ? exporter.WritePlainText(project, path, error)
                               : exporter.WriteCompilation(project, path, error);
}

std::string ExportForCompilation(TAlgoBlock& project, TExportMode mode, TExportReport report) {
    std::string error;
    std::string path =
        FirstFreeNumberedPath(project.GetProjectDir(), TextToPath(I18N.Translate("des")), &error);
    if (path.empty()) {
        // A temporary exporter is enough here, as it merely passes the reason to the message list.
        TExporter(report).Fail(error, nullptr);
        return path;
    }
    return WriteCompilationExport(project, mode, path, report) ? path : std::string();
}

void WriteWebPanelItems(const TAlgoBlock& block, std::ostream& out, const TExtraList* extraLists,
                        TExportIds& ids) {
    if (!extraLists) return;
    WriteListFileItems(block, out, extraLists, ids,
                       [&](const TAlgoBlock&, const TPars& par, std::string& name) {
                           return par.IsInExtraList("_WEBPANEL", extraLists, &name);
                       });
}

void WriteAlarmItems(const TAlgoBlock& block, std::ostream& out, const TExtraList* extraLists,
                     TExportIds& ids) {
    if (!extraLists) return;
    // One prefix per block, asked for only when one of its parameters is on
    // both lists.
    const TAlgoBlock* prefixOf = nullptr;
    std::string prefix;
    WriteListFileItems(
        block, out, extraLists, ids,
        [&](const TAlgoBlock& owner, const TPars& par, std::string& name) {
            // The first test needs no name, as the item is called what the _ALARMS list calls it.
            // The second fills name afresh for each parameter that gets this far, so the prefix
            // inserted below does not pile up.
            if (!par.IsInExtraList("_WEBPANEL", extraLists, nullptr) ||
                !par.IsInExtraList("_ALARMS", extraLists, &name))
                return false;
            // Remembering the last owner is enough, because WriteListFileItems finishes a block's
            // parameters before it turns to the children.
            if (prefixOf != &owner) {
                prefixOf = &owner;
                prefix = GetDevicePrefix(owner);
            }
            // A block without a device prefix puts no items into the alarm file.
            if (prefix.empty()) return false;
            name.insert(0, prefix);
            return true;
        });
}

// Cuts from the first "[" to the first "]": LIM[3] gives LIM, and M[1][2] gives M[2]. A name
// without both brackets in that order comes back unchanged.
std::string StripBracketedPart(std::string_view name) {
    size_t open = name.find('[');
    size_t close = name.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::string(name);
    std::string stripped(name.substr(0, open));
    stripped += name.substr(close + 1);
    return stripped;
}

std::string ExportValueText(TPars& par) {
    switch (par.GetType()) {
        case ptBool:
            return GetBoolText((par.GetValue() & 0xFF) != 0);
        case ptInt:
            return std::to_string(par.GetValue());
        case ptFloat: {
            float number;
            int32_t bits = par.GetValue();
            std::memcpy(&number, &bits, sizeof number);
            char text[64];
            // Up to 15 digits show the stored float rather than a rounded one: 0.1 comes out as
            // 0.100000001490116, where the display text stops at 7 digits.
            std::snprintf(text, sizeof text, "%.15G", static_cast<double>(number));
            // The point becomes the separator in force, so the same value reads 0.5 or 0,5
            // depending on the last SetDecimalSeparator.
            for (char* at = text; *at; ++at)
                if (*at == '.') *at = GetDecimalSeparator();
            return text;
        }
        case ptTime:
        case ptDate:
            // Normalising writes the valid value back into the parameter, so an export can change
            // the model; that is why par is not const.
            return FormatBcdPair(par.NormaliseValue(), '\0');
        case ptString:
            return par.GetStringValue();
    }
    return std::string();
}

void WritePlainDescription(TPars& par, std::ostream& out) {
    // The separator is shared state that ExportValueText reads. The last line sets a comma,
    // whatever was in force before, so a return added in between would leave the point set for
    // later callers.
    SetDecimalSeparator('.');
    const auto key = [&](const char* name, const std::string& value, bool quoted) {
        out << "\t\t";
        WriteKeyValue(I18N.Translate(name), value, out, quoted);
    };
    out << '\t' << I18N.Translate("PARAMETER") << " = " << par.GetParameterName() << "\n\t{\n";
    key("IO", I18N.Translate(par.GetIOType() == ioInput ? "INPUT" : "OUTPUT"), false);
    key("TYPE", GetTypeName(par.GetType()), false);
    if (par.GetConst()) key("CONST", GetBoolText(true), false);
    std::string value = ExportValueText(par);
    // An empty string value leaves the key out altogether.
    if (!value.empty()) key("VALUE", value, true);
    if (const TPars* source = FindSignalSource(par)) key("SOURCE", PlainSourceText(*source), false);
    out << "\t}\n";
    SetDecimalSeparator(',');
}

// Units, dot, type and direction are those of the list entry; source supplies nothing but the
// SOURCE text.
void WriteListItemText(std::ostream& out, const std::string& name, const TPars& entry,
                       const TPars& source) {
    const auto key = [&](const char* keyName, const std::string& value, bool quoted) {
        out << "\t\t\t";
        WriteKeyValue(I18N.Translate(keyName), value, out, quoted);
    };
    // The name stands in quotes, hence the escaping, unlike the bare parameter name in
    // WritePlainDescription.
    out << "\t\t" << I18N.Translate("ITEM") << " = \"" << EscapeCString(name) << "\"\n\t\t{\n";
    key("SOURCE", PlainSourceText(source), false);
    if (!entry.GetUnits().empty()) key("UNITS", entry.GetUnits(), true);
    out << "\t\t\t";
    WriteNumberKey(I18N.Translate("DOT"), entry.GetDot(), out);
    key("TYPE", GetTypeName(entry.GetType()), false);
    key("IO", I18N.Translate(entry.GetIOType() == ioInput ? "INPUT" : "OUTPUT"), false);
    out << "\t\t}\n";
}
