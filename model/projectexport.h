// The project as the other programs read it: the simulation export for the
// simulator, the compilation export for the translator and the plain-text
// device description. While they write, the exports run the project checks
// into the message list and list every device in the device table; the
// checks never stop an export.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class TAlgoBlock;
class TDeviceTable;
class TExportIds;
class TExtraList;
class TMessageList;
class TPars;

// What ExportForCompilation writes: the plain-text device description or
// the compilation export. The compile command always asks for the export.
enum TExportMode : int32_t { emPlainText = 0, emCompilation = 1 };

// Where an export reports.
struct TExportReport {
    TMessageList& Messages;
    TDeviceTable& Devices;
};

// The simulation export's file name in the folder of the block it shows.
inline constexpr std::string_view kSimulationExportName = "!simu!.tmp";

// Writes the simulation export of block, the block a diagram shows, to
// path, which it replaces whole. false when the file cannot be written: an
// error line then says so, *error takes the reason, and path is left as it
// was.
bool WriteSimulationExport(TAlgoBlock& block, const std::string& path, TExportReport report,
                           std::string* error = nullptr);
// The simulation export as "!simu!.tmp" in the block's folder; its path, or
// "" when it could not be written.
std::string ExportForSimulation(TAlgoBlock& block, TExportReport report);

// Writes the compilation export (with the temporary list files, numbered in
// path's folder and gone afterwards, and the network checks) or the plain-
// text device description of the project block to path. false as for the
// simulation export; a list file that cannot be written or read back gives
// an error line but the export is still written.
bool WriteCompilationExport(TAlgoBlock& project, TExportMode mode, const std::string& path,
                            TExportReport report, std::string* error = nullptr);
// The same into the first free "X<n>.des" of the project's folder; its
// path, or "" when it could not be written.
std::string ExportForCompilation(TAlgoBlock& project, TExportMode mode, TExportReport report);

// The contents of the temporary list files for block and everything below
// it: a "T" element for every parameter of the extra list "_WEBPANEL" (a
// block's own parameters before its children), named as in that list; and
// for every parameter of both "_WEBPANEL" and "_ALARMS" whose block has a
// device prefix, named by the prefix and its name among the alarms.
// Membership is read against extraLists; nothing is written without them.
void WriteWebPanelItems(const TAlgoBlock& block, std::ostream& out, const TExtraList* extraLists,
                        TExportIds& ids);
void WriteAlarmItems(const TAlgoBlock& block, std::ostream& out, const TExtraList* extraLists,
                     TExportIds& ids);

// A parameter name without its first bracketed part ("IN[3]" is "IN",
// "A[1]B" is "AB"); unchanged when no "]" follows the first "[".
std::string StripBracketedPart(std::string_view name);
// The "V" text of a parameter in the exports: translated TRUE or FALSE,
// the number, 15 significant digits with the separator in force, four BCD
// digits, or the string. TIME and DATE values are made valid first, and
// the parameter keeps the valid value.
std::string ExportValueText(TPars& par);

// The PARAMETER block of the plain-text description, naming what feeds the
// parameter by its block's header text. FLOAT values are written with "."
// and the separator is "," afterwards.
void WritePlainDescription(TPars& par, std::ostream& out);
// One entry of a LIST block of the plain-text description.
void WriteListItemText(std::ostream& out, const std::string& name, const TPars& entry,
                       const TPars& source);
