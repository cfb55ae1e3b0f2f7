// What the mouse does in a diagram window: selecting and moving child
// blocks, dragging line sections, drawing connection lines pin to pin, and
// the link menu with its numbered links. Every point arrives in pixels of
// the paint box and is turned into drawing units before any hit test, so a
// gesture does the same at every zoom. The window is reached only through
// TDiagramView; nothing here needs widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/image.h"

class TAlgoBlock;
class TDispersedMatrix;
class TLibFunction;
class TLine;
class TLineSection;
class TLink;
class TPars;

enum TDrawMode : int32_t {
    dmLineFromChildInput = 0,   // free end is the source end
    dmLineFromChildOutput = 1,  // free end is the target end
    dmLineFromFrameInput = 2,   // from the diagram's own input: free end is the target
    dmLineFromFrameOutput = 3,  // from the diagram's own output: free end is the source
    dmLinkToOutput = 4,         // the next press picks a child's output
    dmLinkToInput = 5,          // the next press picks a child's input
    dmIdle = 6,
};

enum class TGestureCursor { Default, HSplit, VSplit, SizeWE, SizeNS, HandPoint };

// One entry of the link menu. A link entry (Kind Link) carries its link's
// position in the parameter's list and the sub-entries Go To, Number (only
// for an output) and Delete.
enum class TLinkMenuKind { NewLink, Link, GoTo, Number, Delete, IOConnection };
struct TLinkMenuItem {
    TLinkMenuKind Kind = TLinkMenuKind::NewLink;
    std::string Caption;  // a link entry: the comment of the partner's parameter
    bool Visible = true;
    int32_t LinkIndex = -1;
    std::vector<TLinkMenuItem> SubItems;
};
// What was picked from the link menu; Kind NewLink with LinkIndex -2 when nothing.
struct TLinkMenuChoice {
    TLinkMenuKind Kind = TLinkMenuKind::NewLink;
    int32_t LinkIndex = -2;
    bool Picked() const { return LinkIndex != -2; }
};

// What a drag carries into a diagram.
enum class TDragKind { LibraryItem, BlockMove, TextRegion };
struct TDragObject {
    TDragKind Kind = TDragKind::LibraryItem;
    // The gestures of the window a block move started in.
    const void* Origin = nullptr;
    // The library item dragged from the library tree.
    const TLibFunction* Item = nullptr;
    // The text region view being dragged (the window's own kind of object).
    void* TextRegion = nullptr;
};

// What the gestures need of their window. Drawing goes to GetSurface.
class TDiagramView {
  public:
    virtual ~TDiagramView() = default;
    // The block shown; nullptr before one is set.
    virtual TAlgoBlock* GetBlock() = 0;
    virtual TExtImage& GetSurface() = 0;
    // The link grid that draws the window's lines.
    virtual TDispersedMatrix* GetLinkGrid() = 0;
    virtual void Repaint() = 0;
    // The paint box's automatic context menu.
    virtual void SetContextMenuEnabled(bool /*enabled*/) {}
    // Armed after a right or middle release; when it fires the context menu
    // is switched on again.
    virtual void ArmContextMenuTimer() { SetContextMenuEnabled(true); }
    virtual void SetImageCursor(TGestureCursor /*cursor*/) {}
    virtual void SetScreenCursor(TGestureCursor /*cursor*/) {}
    // The paint box starts dragging (a block move) once the mouse has moved
    // 10 pixels with the button held.
    virtual void BeginBlockDrag() {}
    virtual void OpenBlock(TAlgoBlock& /*child*/) {}
    virtual void ShowBlockProperties(TAlgoBlock& /*child*/) {}
    // The block menu of child at the paint box pixel.
    virtual void ShowBlockMenu(TAlgoBlock& /*child*/, int32_t /*x*/, int32_t /*y*/) {}
    // The I/O connection dialog for a parameter of block; with onDiagram
    // block is a child of the diagram and is drawn anew there, otherwise it
    // is the diagram's own block, which its diagram does not show.
    virtual void ShowIOForm(TAlgoBlock& /*block*/, TPars& /*par*/, bool /*onDiagram*/) {}
    // The link number dialog for the link.
    virtual void EditLinkNumber(TLink& /*link*/) {}
    // Pops the link menu up at the paint box pixel; what was picked.
    virtual TLinkMenuChoice PopupLinkMenu(const std::vector<TLinkMenuItem>& /*items*/,
                                          int32_t /*x*/, int32_t /*y*/) {
        return {};
    }
    virtual void RenderTextRegions() {}
    // Drops handed on: a library item at a point in drawing units, a text
    // region view to the paint box pixel.
    virtual void DropLibraryItem(const TLibFunction& /*item*/, TUnitPoint /*at*/) {}
    virtual void MoveTextRegion(void* /*region*/, int32_t /*x*/, int32_t /*y*/) {}
};

class TDiagramGestures {
  public:
    explicit TDiagramGestures(TDiagramView& view);
    ~TDiagramGestures();
    TDiagramGestures(const TDiagramGestures&) = delete;
    TDiagramGestures& operator=(const TDiagramGestures&) = delete;

    // Mouse events of the paint box (and of the block pictures, moved into
    // its coordinates), in its pixels.
    void LeftPress(int32_t x, int32_t y, bool shift, bool doubleClick);
    void MouseMove(int32_t x, int32_t y);
    void LeftRelease(int32_t x, int32_t y);
    // Also the cancel of every pending gesture with (0, 0).
    void RightPress(int32_t x, int32_t y);
    // Right or middle release: the block menu.
    void OtherRelease(int32_t x, int32_t y);
    // Resize, deactivation and zoom: whatever is in progress ends, and the
    // context menu comes back (no release will arm its timer).
    void Cancel();

    // Drag and drop onto the paint box, in its pixels.
    bool DragOver(const TDragObject& source, int32_t x, int32_t y);
    void DragDrop(const TDragObject& source, int32_t x, int32_t y);
    // The drag that a press on a block began has ended, dropped or not.
    void EndBlockDrag();
    // Whether a library item dropped at the point (drawing units) would be taken.
    bool AcceptsLibraryItem(const TLibFunction* item, TUnitPoint at) const;

    TDrawMode GetDrawMode() const { return FDrawMode; }
    TUnitPoint GetLastRightPress() const { return FLastRightPress; }
    TAlgoBlock* GetPopupBlock() const { return FPopupBlock; }
    TLine* GetRubberLine() const { return FLine; }
    TAlgoBlock* GetMoveBuffer() const { return FMoveBuffer.get(); }
    TLineSection* GetDraggedSection() const { return FDraggedSection; }
    TPars* GetLinkSource() const { return FLinkSource; }
    // The window's block is going (or another one comes): nothing may
    // point into it any more.
    void Forget();

  private:
    TAlgoBlock* Block() const;
    TExtImage& Surface() const;
    bool InLineMode() const { return FDrawMode <= dmLineFromFrameOutput; }
    // Modes whose moving end is the line's source (its first section).
    bool EndIsSource() const {
        return FDrawMode == dmLineFromChildInput || FDrawMode == dmLineFromFrameOutput;
    }
    void PressOnBlock(TAlgoBlock* child, TUnitPoint at);
    void PressOnSection(TLineSection* section, int32_t flags);
    void PressInMode(TUnitPoint at);
    void StartLine(TUnitPoint at);
    void CreateRubberLine();
    void MoveLineEnd(TUnitPoint at);
    void MoveSection(TUnitPoint at);
    void ShowSectionCursor(TUnitPoint at);
    // Whether the point would finish the line.
    bool HitsFarEnd(TUnitPoint at) const;
    void LineClick(TUnitPoint at);
    void FinishLine(TAlgoBlock* endBlock, int32_t endIndex);
    void CancelLine();
    void ResetMode();
    TUnitPoint FramePinPoint(bool output, int32_t index) const;
    bool Compatible(const TPars* par) const;
    bool BuildLinkMenu(TAlgoBlock& child, std::vector<TLinkMenuItem>& items);
    void RunLinkMenu(TAlgoBlock& child, const TLinkMenuChoice& choice);
    TLink* SourceLinkAt(int32_t index) const;
    void CreateLinkPair();
    bool BlockDragOver(TUnitPoint at);
    void BlockDrop();

    TDiagramView& FView;
    TDrawMode FDrawMode = dmIdle;
    std::unique_ptr<TAlgoBlock> FMoveBuffer;
    TUnitPoint FDragOrigin;
    TLineSection* FDraggedSection = nullptr;
    bool FSectionUnmoved = false;
    TLine* FLine = nullptr;
    TAlgoBlock* FStartBlock = nullptr;
    TPars* FStartPar = nullptr;
    int32_t FStartIndex = 0;
    TPars* FLinkSource = nullptr;
    TPars* FLinkTarget = nullptr;
    TUnitPoint FLastRightPress;
    TAlgoBlock* FPopupBlock = nullptr;
};

// Gives every link of the output that holds link, and each partner, the
// number, and draws the blocks at both ends again.
void SetOutputLinkNumber(TLink& link, TExtImage& surface, int32_t number);
// The number a link number text stands for, as the C library reads a
// decimal: blanks, a sign, digits, anything after them ignored. A text that
// is not a number, or one beyond the 32-bit range, gives 0.
int32_t LinkNumberFromText(const std::string& text);
