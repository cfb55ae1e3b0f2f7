// What the block tree needs from the program around it: the editor learns
// of freed blocks (to close their windows, tree nodes and clipboard) and
// answers library questions; without an editor nothing listens and the
// library knows nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/pictureloader.h"

class TAlgoBlock;
class TLibFunction;

class TModelHost {
  public:
    virtual ~TModelHost() = default;
    // Once for every block that is being freed, while it is still whole;
    // a freed subtree reports each of its blocks.
    virtual void BlockFreed(TAlgoBlock& /*block*/) {}
    // Once for every parameter, parameter list and extra list that is being
    // freed: what a window shows of the project's lists may be gone.
    virtual void ListsChanged() {}
    // The library item of that function name; nullptr when the library has none.
    virtual const TLibFunction* FindLibItem(std::string_view /*functionName*/) { return nullptr; }
    // Pixels per inch of the screen; block files keep their work area in
    // pixels of the screen they were saved on.
    virtual int32_t ScreenPPI() { return 96; }
    // Asks for a file name and saves the block there; false when not done.
    virtual bool SaveBlockAs(TAlgoBlock& /*block*/) { return false; }
    // The (selected) picture of the library folder that holds the item of
    // that function name; nullptr when no folder holds it.
    virtual TPictureHandle FindFolderPicture(std::string_view /*functionName*/,
                                             bool /*selected*/) {
        return nullptr;
    }
    // The controls that show the block's picture slots take what the slots
    // hold now and paint again.
    virtual void RepaintPictures(TAlgoBlock& /*block*/) {}
};

// The one in force; a host that answers nothing when none was set.
TModelHost& ModelHost();
// nullptr puts the silent host back. The caller keeps ownership.
void SetModelHost(TModelHost* host);

// The project description (MAIN.alg) whose extra lists every block shares;
// nullptr until whoever starts the model sets it. It must outlive the blocks.
const TLibFunction* ProjectDescription();
void SetProjectDescription(const TLibFunction* description);
