// The work the editor hands to other programs: the simulation launcher, the
// help viewer and the desktop's file browser, each started from an argument
// vector and not waited for.
#pragma once

#include <string>
#include <vector>

class TAlgoBlock;
class TErrorRepForm;

// Starts argv[0] (looked up in PATH when it names no folder) with the rest
// as its arguments, in workingFolder when one is given; false when it
// could not be started.
bool StartDetached(const std::vector<std::string>& argv, const std::string& workingFolder = "");

// The help page of topic: "<program folder>/<translated help>/<topic>.html".
std::string HelpPagePath(const std::string& programFolder, const std::string& topic);
// Hands the file or folder to xdg-open; false when it could not be started.
bool OpenWithDesktop(const std::string& path);

// The simulation of block: its simulation export written into its folder
// with the checks reporting into the message window; with no error line
// there, the program folder becomes the current folder and the launcher
// starts on the export and the simulator's language file. Otherwise the
// message window is shown and nothing starts. true when the launcher was
// started.
bool StartSimulation(TAlgoBlock& block, const std::string& programFolder,
                     const std::string& simuResourceLocation, TErrorRepForm& messages);
// The launcher below the program folder.
std::string LauncherPath(const std::string& programFolder);
