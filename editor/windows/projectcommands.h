// The project commands of the main window: New, Open, Open Recent, Save,
// Save All, Rename, Reload, Delete, Close All and the Projects page. What
// they share with tests and benchmarks is declared here.
#pragma once

#include <string>

class TAlgoBlock;

// The name the save dialog proposes for a block: its file, else its
// comment; "NONAME" when that is ".", "..", "~" or its file name part holds
// a character that no file name may hold.
std::string ProposedSaveName(const TAlgoBlock& block);
