// The description (".alg") written beside every saved block file: what a
// library item needs to make the block again.
#pragma once

#include <ostream>
#include <string>

#include "model/partype.h"

class TMyList;
class TPars;
class TTerminal;

// What a block's description tells of it; the block fills it in.
struct TBlockDescriptor {
    std::string BlockFile;  // path of the block file
    std::string Caption;
    std::string Comment;
    std::string FunctionName;
    TBlockLevel Level = blProject;
    TBlockLevel UnderLevel = blProject;
    bool Container = false;
    bool Model = false;
    bool HasLists = false;
    const TPars* Pars = nullptr;
    const TMyList* Arrays = nullptr;
    const TTerminal* Terminals = nullptr;
};

// The lines of the description at descriptionPath, with keywords and words
// translated; "\n" ends each line.
void WriteBlockDescriptorText(const TBlockDescriptor& block, const std::string& descriptionPath,
                              std::ostream& out);
// The description's own name when the code page cannot hold it: its FILE
// entry names the block by that name, in the code page. Empty when it can.
std::string UnstorableDescriptionName(const std::string& descriptionPath);
// Replaces the file with the description as a text-mode file (CR LF), whole
// or not at all. false, with the reason in error (a name the code page
// cannot hold among them), when it failed.
bool WriteBlockDescriptor(const TBlockDescriptor& block, const std::string& descriptionPath,
                          std::string* error = nullptr);
// Where a block saved as blockFile keeps its description: beside the file,
// or beside its folder for a folder's own block file, where a library
// folder keeps the descriptions of its items.
std::string BlockDescriptionPath(const std::string& blockFile);
// Why a new block folder may not be made at folder for a block to be saved
// as blockFile: the save writes the description beside the folder, so a
// folder or description already there (a file, folder or link, one that
// leads nowhere too, or one that cannot be looked at) would be replaced.
// "<name> already exists" for the first in the way, else empty.
std::string NewBlockFolderRefusal(const std::string& folder, const std::string& blockFile);
// Once the folder of a block stored in a folder of its own is gone
// (blockFile is its folder's block file), removes the description the
// block's save wrote beside it, so that a new block may take the name: only
// a file of its own there, never a link or what it leads to. true when both
// are gone.
bool RemoveBlockDescription(const std::string& blockFile);
// Deletes that folder, then the description as RemoveBlockDescription does.
bool DeleteBlockFolder(const std::string& blockFile);
