// New children of a diagram that bring files along: a library item dropped
// onto the diagram, and a container block pasted from the block clipboard
// (copied, or cut and moved). Both copy a block folder on disk; what they
// cannot do leaves the diagram and the disk as they were.
#pragma once

#include <string>

#include "drawing/image.h"

class TAlgoBlock;
class TLibFunction;

// The main window's block clipboard: a container stored folder-style, from
// the block menu's Copy or Cut.
struct TBlockClipboard {
    TAlgoBlock* BufferBlock = nullptr;
    bool BufferCutMode = false;

    void Set(TAlgoBlock* block, bool cut) {
        BufferBlock = block;
        BufferCutMode = cut;
    }
    // The model frees a block (every block of a freed subtree is told).
    void Forget(const TAlgoBlock& freed) {
        if (BufferBlock == &freed) Set(nullptr, false);
    }
    // Whether a paste into block's diagram is offered: a block of the
    // level the diagram takes, into a diagram with a file, never into the
    // clipboard block itself or below it.
    bool CanPaste(const TAlgoBlock& block) const;
};

// The create-block dialog's answer: the name in the code page, its folder
// and file as names on disk (UTF-8).
struct TNewBlockAnswer {
    bool CreateDir = false;
    std::string Name;
    std::string DirName;
    std::string FileName;
};

// What a drop or a paste asks of the windows around it.
class TBlockPlacing {
  public:
    virtual ~TBlockPlacing() = default;
    // The create-block dialog for child under owner, its folder option
    // ticked or not and locked or not; false when cancelled.
    virtual bool AskNewBlock(TAlgoBlock& child, TAlgoBlock& owner, bool folderTicked,
                             bool folderLocked, TNewBlockAnswer& answer) = 0;
    // The project tree: the node of block (and its subtree) under owner's.
    virtual void BuildProjectTree(TAlgoBlock& /*block*/, TAlgoBlock& /*owner*/) {}
    virtual void RemoveProjectTreeNode(TAlgoBlock& /*block*/) {}
    // The diagram windows: the one that shows block, and those that show owner.
    virtual void CloseWindowOf(TAlgoBlock& /*block*/) {}
    virtual void EraseWindowsOf(TAlgoBlock& /*owner*/) {}
    virtual void RedrawWindowsOf(TAlgoBlock& /*owner*/) {}
    // The diagram dropped into hands its handlers and pictures to its children.
    virtual void HookChildren() {}
    // Once for every file a paste's copy makes.
    virtual void CopyProgress() {}
};

// The block file a library item brings: its FileName under its Path. A
// FileName that is absolute (a drive letter, or a leading separator) is
// looked for by its file name alone under Path.
std::string LibraryItemFile(const TLibFunction& item);

// A library item dropped at a point of block's diagram (drawing units). A
// container asks for its name, and its block file is copied into a folder
// of its own or read into block's file. The new child; nullptr when the
// user cancelled or its files could not be had.
TAlgoBlock* DropLibraryItem(TAlgoBlock& block, const TLibFunction& item, TUnitPoint at,
                            TExtImage& surface, TBlockPlacing& ui);
// The clipboard's block pasted at a point of block's diagram as a new child
// with a folder of its own, a copy of the clipboard block's folder. After a
// cut the source goes (its folder, its node, its windows) and the
// clipboard holds the new child as a copy. nullptr when refused, cancelled
// or failed.
TAlgoBlock* PasteBlock(TAlgoBlock& block, TBlockClipboard& clipboard, TUnitPoint at,
                       TExtImage& surface, TBlockPlacing& ui);
