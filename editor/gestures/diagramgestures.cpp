/*
 * Turns mouse presses, moves, releases and drags on a diagram view into edits of the shown block:
 * selecting and moving children, dragging line sections, drawing lines and pairing links. Points
 * are converted by Surface().ToModel before hit testing. FDrawMode decides what a left press
 * means: idle picks a child, a section or a pin, other modes continue the line or link already
 * begun. A line lives in FLine until FinishLine hands it to the target parameter or a cancel
 * deletes it. A link starts in the pin menu and waits in FLinkSource for the press on its other
 * end.
 */
#include "editor/gestures/diagramgestures.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/link.h"
#include "model/pars.h"
#include "xml/i18n.h"

namespace {

// The cast relies on a parameter's owner being a TAlgoBlock. A null parameter gives a null block,
// which Redraw and Erase accept.
TAlgoBlock* BlockOf(const TPars* par) {
    return par ? static_cast<TAlgoBlock*>(par->GetOwner()) : nullptr;
}

TLink* LinkAt(const TPars& par, int32_t index) {
    return par.GetLinks().ItemAs<TLink>(index);
}

void Redraw(TAlgoBlock* block, TExtImage& surface) {
    if (!block) return;
    block->MarkForRedraw();
    block->Draw(surface, 0);
}

void Erase(TAlgoBlock* block, TExtImage& surface) {
    if (block) block->Draw(surface, 1);
}

// An index of -1 stands for an entry tied to no link; the others carry the link's position in the
// parameter's list, which SourceLinkAt looks up again after the choice.
TLinkMenuItem MenuItem(TLinkMenuKind kind, std::string caption, int32_t linkIndex = -1) {
    TLinkMenuItem item;
    item.Kind = kind;
    item.Caption = std::move(caption);
    item.LinkIndex = linkIndex;
    return item;
}

}  // namespace

TDiagramGestures::TDiagramGestures(TDiagramView& view) : FView(view) {}

TDiagramGestures::~TDiagramGestures() { Forget(); }

TAlgoBlock* TDiagramGestures::Block() const { return FView.GetBlock(); }

TExtImage& TDiagramGestures::Surface() const { return FView.GetSurface(); }

// Drops the references into the model and the unfinished line, which belongs to this object until
// FinishLine passes it on. Nothing is repainted and the cursor is not reset, unlike in CancelLine
// and ResetMode.
void TDiagramGestures::Forget() {
    delete FLine;
    FLine = nullptr;
    FMoveBuffer.reset();
    FDraggedSection = nullptr;
    FStartBlock = nullptr;
    FStartPar = nullptr;
    FLinkSource = nullptr;
    FLinkTarget = nullptr;
    FPopupBlock = nullptr;
    FDrawMode = dmIdle;
}

void TDiagramGestures::LeftPress(int32_t x, int32_t y, bool shift, bool doubleClick) {
    TAlgoBlock* block = Block();
    if (!block) return;
    TUnitPoint at = Surface().ToModel(x, y);
    if (doubleClick) {
        // While a line or link is being made, a double click neither opens a block nor adds
        // another corner.
        if (FDrawMode != dmIdle) return;
        if (TAlgoBlock* child = block->FindChildAt(at.X, at.Y)) {
            if (child->GetContainer())
                FView.OpenBlock(*child);
            else
                FView.ShowBlockProperties(*child);
        }
        return;
    }
    block->ClearLinkMarks();
    // Children are tested before line sections, so a block lying over a line gets the press. In
    // the other modes both tests are skipped.
    if (FDrawMode == dmIdle) {
        if (TAlgoBlock* child = block->FindChildAt(at.X, at.Y)) {
            if (shift) {
                child->ToggleSelected();
                block->DrawChildren(Surface());
            } else {
                PressOnBlock(child, at);
            }
            return;
        }
        int32_t flags = 0;
        TLineSection* section = block->FindLineSectionAt(at.X, at.Y, flags);
        if (section && flags) {
            // Nonzero flags mark the zone where a section is split, not moved, as the cursors in
            // ShowSectionCursor show. The split changes the chain, so the section under the point
            // and its flags are looked up again before PressOnSection uses them.
            section->SplitInThree();
            section = block->FindLineSectionAt(at.X, at.Y, flags);
        }
        if (section) {
            if (shift) {
                TLine* line = section->GetOwnerLine();
                if (line) line->SetSelected(!line->GetSelected());
            } else {
                PressOnSection(section, flags);
            }
            return;
        }
    }
    PressInMode(at);
}

void TDiagramGestures::PressOnBlock(TAlgoBlock* child, TUnitPoint at) {
    TAlgoBlock* block = Block();
    // A child that is already selected keeps the whole selection: pressing one of three selected
    // blocks drags all three. Pressing an unselected one makes it the only selection first.
    if (!child->IsSelected()) {
        block->DeselectAll();
        child->ToggleSelected();
        block->DrawChildren(Surface());
    }
    // A buffer left by a drag that never reached a drop goes now.
    FMoveBuffer.reset();
    FMoveBuffer = std::make_unique<TAlgoBlock>(nullptr, block, false);
    block->CopySelectedTo(*FMoveBuffer);
    FDragOrigin = at;
    FView.BeginBlockDrag();
}

void TDiagramGestures::PressOnSection(TLineSection* section, int32_t flags) {
    TAlgoBlock* block = Block();
    block->DeselectAll();
    block->DrawChildren(Surface());
    if (TLine* line = section->GetOwnerLine()) line->SetSelected(true);
    // Only zero flags start a drag. FSectionUnmoved stays true until MoveSection sees a coordinate
    // change, and LeftRelease repaints only if one happened.
    if (flags == 0 && section->IsDraggable(flags)) {
        FDraggedSection = section;
        FSectionUnmoved = true;
    }
}

// Gives false for a null par or when no start parameter is set, so callers may pass the result of
// GetVisiblePar unchecked.
bool TDiagramGestures::Compatible(const TPars* par) const {
    return par && FStartPar && par->GetType() == FStartPar->GetType();
}

void TDiagramGestures::PressInMode(TUnitPoint at) {
    TAlgoBlock* block = Block();
    int32_t index = 0;
    switch (FDrawMode) {
        case dmIdle:
            block->DeselectAll();
            block->DrawChildren(Surface());
            StartLine(at);
            FView.RenderTextRegions();
            return;
        case dmLinkToOutput:
        case dmLinkToInput: {
            bool toInput = FDrawMode == dmLinkToInput;
            TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, toInput ? 0 : 1, index);
            TPars* par = child ? child->GetVisiblePar(toInput ? 0 : 1, index) : nullptr;
            // A pin that does not fit leaves the mode as it is, so another one can be pressed.
            if (!par || !FLinkSource || par->GetType() != FLinkSource->GetType() ||
                child->FindTerminalOfPar(par))
                return;
            // An input takes a single connection, line or link, whereas an output may carry
            // several links.
            if (toInput && (par->GetLine() || par->GetLinks().GetCount() > 0)) return;
            FLinkTarget = par;
            CreateLinkPair();
            return;
        }
        default:
            LineClick(at);
    }
}

void TDiagramGestures::StartLine(TUnitPoint at) {
    TAlgoBlock* block = Block();
    TExtImage& surface = Surface();
    int32_t index = 0;
    TDrawMode mode;
    TAlgoBlock* startBlock = block;
    TPars* par = nullptr;
    // Seen from inside the diagram, the frame's inputs deliver values and its outputs receive
    // them, the reverse of a child's pins. Receiving pins are refused when they already have a
    // line; delivering pins may start several.
    if (block->HitEdgePin(surface, at.X, at.Y, false, index)) {
        mode = dmLineFromFrameInput;
        par = block->GetVisiblePar(0, index);
    } else if (block->HitEdgePin(surface, at.X, at.Y, true, index)) {
        par = block->GetVisiblePar(1, index);
        if (!par || par->GetLine()) return;
        mode = dmLineFromFrameOutput;
    } else if (TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, 0, index)) {
        par = child->GetVisiblePar(0, index);
        if (!par || par->GetLine() || par->GetLinks().GetCount() > 0 ||
            child->FindTerminalOfPar(par))
            return;
        mode = dmLineFromChildInput;
        startBlock = child;
    } else if (TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, 1, index)) {
        par = child->GetVisiblePar(1, index);
        if (!par || child->FindTerminalOfPar(par)) return;
        mode = dmLineFromChildOutput;
        startBlock = child;
    } else {
        return;
    }
    if (!par) return;
    // Nothing is stored until the pin has passed its checks, so a refused press leaves the mode
    // idle. CreateRubberLine reads the mode, block and index, so they must be set before it is
    // called.
    FDrawMode = mode;
    FStartBlock = startBlock;
    FStartIndex = index;
    FStartPar = par;
    CreateRubberLine();
    FLine->SetType(par->GetType());
    FLine->SetMatrix(FView.GetLinkGrid());
}

// The pin's height follows from its place among the visible parameters of its direction, so index
// must count visible ones only, as it does for GetVisiblePar.
TUnitPoint TDiagramGestures::FramePinPoint(bool output, int32_t index) const {
    TAlgoBlock* block = Block();
    int32_t count = CountVisiblePars(block->GetPars(), output ? ioOutput : ioInput);
    int32_t xFrom = 0, xTo = 0, y = 0;
    Surface().GetFramePinPos(output, TExtImage::PinFraction(index, count), xFrom, xTo, y);
    // An input's line leaves the column on its right, an output's enters on its left.
    return {output ? std::min(xFrom, xTo) : std::max(xFrom, xTo), y};
}

void TDiagramGestures::CreateRubberLine() {
    TUnitPoint anchor;
    switch (FDrawMode) {
        case dmLineFromChildInput:
            anchor = FStartBlock->GetPinPosition(FStartIndex, 0);
            break;
        case dmLineFromChildOutput:
            anchor = FStartBlock->GetPinPosition(FStartIndex, 1);
            // A line leaves a child output 10 units right of the pin position: a pin at X 200
            // gives 210. FinishLine adds the same 10 when a line ends on an output, so both
            // drawing directions meet the pin at one point.
            anchor.X += 10;
            break;
        case dmLineFromFrameInput:
            anchor = FramePinPoint(false, FStartIndex);
            break;
        default:
            anchor = FramePinPoint(true, FStartIndex);
    }
    // A line drawn from a receiving pin grows backwards: its fixed end is the target, so new
    // sections go to the front of the chain and the mouse moves the first point.
    bool atFront = EndIsSource();
    delete FLine;
    FLine = new TLine(atFront ? ssVertical : ssHorizontal);
    FLine->AddSection(!atFront);
    for (TLineSection* section = FLine->GetSections(); section; section = section->GetNext()) {
        section->SetStart(anchor.X, anchor.Y);
        section->SetEnd(anchor.X, anchor.Y);
    }
    // The right button cancels a line being drawn, so the context menu stays off until FinishLine
    // or Cancel turns it on again.
    FView.SetContextMenuEnabled(false);
}

void TDiagramGestures::MouseMove(int32_t x, int32_t y) {
    if (!Block()) return;
    TUnitPoint at = Surface().ToModel(x, y);
    if (FLine)
        MoveLineEnd(at);
    else if (FDraggedSection)
        MoveSection(at);
    else
        ShowSectionCursor(at);
}

void TDiagramGestures::MoveLineEnd(TUnitPoint at) {
    TLineSection* first = FLine->GetSections();
    if (!first) return;
    if (EndIsSource()) {
        first->SetX0(at.X);
        first->SetY0(at.Y);
    } else {
        TLineSection* last = first->LastOfChain();
        last->SetX1(at.X);
        last->SetY1(at.Y);
    }
}

void TDiagramGestures::MoveSection(TUnitPoint at) {
    TLineSection* section = FDraggedSection;
    try {
        // A section moves only across its own direction: both ends of a vertical one get the same
        // X, both ends of a horizontal one the same Y. The coordinate is read back after setting,
        // so only a real change counts as a move.
        if (section->GetStyle() == ssVertical) {
            int32_t before = section->GetX0();
            section->SetX0(at.X);
            section->SetX1(at.X);
            if (section->GetX0() != before) FSectionUnmoved = false;
        } else {
            int32_t before = section->GetY0();
            section->SetY0(at.Y);
            section->SetY1(at.Y);
            if (section->GetY0() != before) FSectionUnmoved = false;
        }
    } catch (...) {
        // A move the line cannot take ends the drag; the line stays as it got.
        FDraggedSection = nullptr;
    }
}

void TDiagramGestures::ShowSectionCursor(TUnitPoint at) {
    int32_t flags = 0;
    TLineSection* section = Block()->FindLineSectionAt(at.X, at.Y, flags);
    TGestureCursor cursor = TGestureCursor::Default;
    if (section && section->IsDraggable(flags)) {
        if (section->GetStyle() == ssVertical)
            cursor = flags ? TGestureCursor::HSplit : TGestureCursor::SizeWE;
        else
            cursor = flags ? TGestureCursor::VSplit : TGestureCursor::SizeNS;
    }
    // Set on each idle move, also back to the default, so that a sizing cursor does not linger
    // once the mouse has left the section.
    FView.SetImageCursor(cursor);
}

// Looks for a fitting pin as LineClick does, but changes nothing. A line whose moving end is its
// source may end on a frame input or a child output, any other on a frame output or a child input.
bool TDiagramGestures::HitsFarEnd(TUnitPoint at) const {
    TAlgoBlock* block = Block();
    TExtImage& surface = Surface();
    int32_t index = 0;
    bool sourceEnd = EndIsSource();
    if (sourceEnd && block->HitEdgePin(surface, at.X, at.Y, false, index))
        return Compatible(block->GetVisiblePar(0, index));
    if (!sourceEnd && block->HitEdgePin(surface, at.X, at.Y, true, index)) {
        TPars* par = block->GetVisiblePar(1, index);
        return par && !par->GetLine() && Compatible(par);
    }
    int32_t side = sourceEnd ? 1 : 0;
    TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, side, index);
    TPars* par = child ? child->GetVisiblePar(side, index) : nullptr;
    if (!par || (side == 0 && par->GetLine()) || child->FindTerminalOfPar(par)) return false;
    return Compatible(par);
}

void TDiagramGestures::LeftRelease(int32_t x, int32_t y) {
    if (!Block()) return;
    TUnitPoint at = Surface().ToModel(x, y);
    if (InLineMode()) {
        // Dragging from pin to pin ends the line on release, while a release elsewhere keeps it
        // open for corners set by clicking. Without the test, releasing the very first press would
        // already add a corner.
        if (FLine && HitsFarEnd(at)) LineClick(at);
        return;
    }
    if (FDraggedSection) {
        bool moved = !FSectionUnmoved;
        // Sections the drag shrank to nothing are taken out. The pointer is cleared right after,
        // as the dragged section may be among them.
        if (TLine* line = FDraggedSection->GetOwnerLine()) line->RemoveEmptySections();
        FDraggedSection = nullptr;
        if (moved) FView.Repaint();
    }
}

void TDiagramGestures::LineClick(TUnitPoint at) {
    if (!FLine) {
        FDrawMode = dmIdle;
        return;
    }
    TAlgoBlock* block = Block();
    TExtImage& surface = Surface();
    int32_t index = 0;
    bool sourceEnd = EndIsSource();
    if (sourceEnd && block->HitEdgePin(surface, at.X, at.Y, false, index)) {
        TPars* par = block->GetVisiblePar(0, index);
        if (!Compatible(par)) return;
        // The form comes up while the line is still unfinished. Its outcome is not looked at:
        // FinishLine follows in every case.
        if (block->HasFreeTerminalFor(par)) FView.ShowIOForm(*block, *par, false);
        FinishLine(block, index);
        return;
    }
    if (!sourceEnd && block->HitEdgePin(surface, at.X, at.Y, true, index)) {
        TPars* par = block->GetVisiblePar(1, index);
        if (!par || par->GetLine() || !Compatible(par)) return;
        if (block->HasFreeTerminalFor(par)) FView.ShowIOForm(*block, *par, false);
        FinishLine(block, index);
        return;
    }
    int32_t side = sourceEnd ? 1 : 0;
    if (TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, side, index)) {
        TPars* par = child->GetVisiblePar(side, index);
        // A pin that cannot take the line ends the click here: no corner is added and the line
        // stays open.
        if (!par || child->FindTerminalOfPar(par) || !Compatible(par)) return;
        if (side == 0 && (par->GetLinks().GetCount() > 0 || par->GetLine())) return;
        bool fromFrame = FDrawMode == dmLineFromFrameInput || FDrawMode == dmLineFromFrameOutput;
        if (fromFrame && block->HasFreeTerminalFor(FStartPar))
            FView.ShowIOForm(*block, *FStartPar, false);
        FinishLine(child, index);
        return;
    }
    // Nothing to end on: a corner.
    for (int i = 0; i < 2; ++i) {
        // Both sections go to the moving end of the chain, so MoveLineEnd next stretches the one
        // added last. FinishLine removes those that stay empty.
        TLineSection* section = FLine->AddSection(!sourceEnd);
        section->SetStart(at.X, at.Y);
        section->SetEnd(at.X, at.Y);
    }
}

void TDiagramGestures::FinishLine(TAlgoBlock* endBlock, int32_t endIndex) {
    TAlgoBlock* block = Block();
    bool ownEdge = endBlock == block;
    TPars* source;
    TPars* target;
    if (EndIsSource()) {
        TUnitPoint end;
        if (ownEdge) {
            end = FramePinPoint(false, endIndex);
        } else {
            end = endBlock->GetPinPosition(endIndex, 1);
            end.X += 10;
        }
        FLine->SetX0(end.X);
        FLine->SetY0(end.Y);
        // The closing section goes in front, at the pin, and the first section is made horizontal
        // because pins are met from the side. Its ends must be set before UpdateSegments runs.
        TLineSection* added = FLine->AddSection(false);
        FLine->SetFirstSectionStyle(ssHorizontal);
        added->SetStart(end.X, end.Y);
        added->SetEnd(end.X, end.Y);
        if (TLineSection* third = FLine->GetSections()->GetSection(2)) third->MoveStartToMiddle();
        added->UpdateSegments();
        target = FStartPar;
        // On the diagram's own edge the source is a frame input (side 0), on a child it is an
        // output (side 1).
        source = ownEdge ? block->GetVisiblePar(0, endIndex) : endBlock->GetVisiblePar(1, endIndex);
    } else {
        TUnitPoint end = ownEdge ? FramePinPoint(true, endIndex)
                                 : endBlock->GetPinPosition(endIndex, 0);
        FLine->SetX1(end.X);
        FLine->SetY1(end.Y);
        TLineSection* added = FLine->AddSection(true);
        added->SetStart(end.X, end.Y);
        added->SetEnd(end.X, end.Y);
        // Mirrors the other branch, counted from the tail: with five sections the index is 5 - 3 =
        // 2, the third from the end.
        if (TLineSection* before = FLine->GetSections()->GetSection(FLine->GetCount() - 3))
            before->MoveEndToMiddle();
        added->UpdateSegments();
        target = ownEdge ? block->GetVisiblePar(1, endIndex) : endBlock->GetVisiblePar(0, endIndex);
        source = FStartPar;
    }
    FLine->RemoveEmptySections();
    FLine->SetOwner1(source);
    FLine->SetOwner2(target);
    // The target parameter holds the line from here on. FLine must be cleared, or the next Forget
    // or CreateRubberLine would delete a line that is still in the diagram.
    target->SetLine(FLine);
    FLine = nullptr;
    FStartBlock = nullptr;
    FDrawMode = dmIdle;
    FView.SetContextMenuEnabled(true);
    FView.Repaint();
}

// Leaves FDrawMode alone, so ResetMode has to follow, as it does in RightPress.
void TDiagramGestures::CancelLine() {
    delete FLine;
    FLine = nullptr;
    FStartBlock = nullptr;
    FView.Repaint();
}

void TDiagramGestures::ResetMode() {
    FDrawMode = dmIdle;
    FLinkSource = nullptr;
    FView.SetScreenCursor(TGestureCursor::Default);
}

void TDiagramGestures::RightPress(int32_t x, int32_t y) {
    FLastRightPress = Surface().ToModel(x, y);
    TAlgoBlock* block = Block();
    if (!block) return;
    FDraggedSection = nullptr;
    // During a line or link the right button only cancels; no menu opens on that press.
    if (FDrawMode != dmIdle) {
        if (FLine) CancelLine();
        ResetMode();
        return;
    }
    TUnitPoint at = FLastRightPress;
    int32_t index = 0;
    int32_t side = 0;
    TAlgoBlock* child = block->FindChildPinAt(at.X, at.Y, 0, index);
    if (!child) {
        side = 1;
        child = block->FindChildPinAt(at.X, at.Y, 1, index);
    }
    TPars* par = child ? child->GetVisiblePar(side, index) : nullptr;
    if (!par) return;
    FLinkSource = par;
    std::vector<TLinkMenuItem> items;
    if (!BuildLinkMenu(*child, items)) return;
    TLinkMenuChoice choice = FView.PopupLinkMenu(items, x, y);
    // Should Forget run while the menu is open, FLinkSource no longer equals par and the choice is
    // dropped before child is touched.
    if (choice.Picked() && FLinkSource == par) RunLinkMenu(*child, choice);
}

// Reuses the right press to drop a line or link in progress, then turns on the context menu that
// CreateRubberLine switched off.
void TDiagramGestures::Cancel() {
    RightPress(0, 0);
    FView.SetContextMenuEnabled(true);
}

void TDiagramGestures::OtherRelease(int32_t x, int32_t y) {
    TAlgoBlock* block = Block();
    if (block) {
        TUnitPoint at = Surface().ToModel(x, y);
        FPopupBlock = block->FindChildAt(at.X, at.Y);
        if (FPopupBlock) {
            // ToggleSelected only flips the state, so everything is deselected first to leave this
            // block as the sole selection.
            block->DeselectAll();
            FPopupBlock->ToggleSelected();
            block->DrawChildren(Surface());
            FView.ShowBlockMenu(*FPopupBlock, x, y);
        }
    }
    FView.ArmContextMenuTimer();
}

// Returns false when no menu is to open, as for an input that has a line. A parameter bound to a
// terminal gets the I/O entry alone. Otherwise the list holds Link, one submenu per existing link
// and, for an unconnected parameter of a child with terminals, the I/O entry.
bool TDiagramGestures::BuildLinkMenu(TAlgoBlock& child, std::vector<TLinkMenuItem>& items) {
    items.clear();
    TPars* source = FLinkSource;
    TLinkMenuItem io = MenuItem(TLinkMenuKind::IOConnection, I18N.Translate("I/O Connection"));
    if (child.FindTerminalOfPar(source)) {
        items.push_back(io);
        return true;
    }
    bool input = source->GetIOType() == ioInput;
    if (input && source->GetLine()) return false;
    TLinkMenuItem link = MenuItem(TLinkMenuKind::NewLink, I18N.Translate("Link"));
    // For an input that already has a link the entry stays in the list but is hidden, since a
    // second link would be refused.
    link.Visible = !(input && source->GetLinks().GetCount() > 0);
    items.push_back(link);
    int32_t index = 0;
    for (TListNode* node = source->GetLinks().GetFirst(); node; node = node->GetNext(), ++index) {
        auto* end = static_cast<TLink*>(node->GetItem());
        TLink* partner = end->GetPartner();
        if (!partner || !partner->GetOwner()) {
            // A broken pair: the parameter's links all go, their partners too.
            Erase(&child, Surface());
            // This empties the list being walked, so node cannot be used again and the function
            // leaves at once. The child is erased beforehand, while its links are still there to
            // draw.
            source->DetachLinks();
            Redraw(&child, Surface());
            items.clear();
            return false;
        }
        TLinkMenuItem entry = MenuItem(TLinkMenuKind::Link, partner->GetOwner()->GetComment(), index);
        entry.SubItems.push_back(MenuItem(TLinkMenuKind::GoTo, I18N.Translate("Go To"), index));
        if (!input)
            entry.SubItems.push_back(MenuItem(TLinkMenuKind::Number, I18N.Translate("Number"), index));
        entry.SubItems.push_back(MenuItem(TLinkMenuKind::Delete, I18N.Translate("Delete"), index));
        items.push_back(std::move(entry));
    }
    if (!child.IsParConnected(source) && child.GetTerminals()) items.push_back(io);
    return true;
}

TLink* TDiagramGestures::SourceLinkAt(int32_t index) const {
    return FLinkSource ? LinkAt(*FLinkSource, index) : nullptr;
}

void TDiagramGestures::RunLinkMenu(TAlgoBlock& child, const TLinkMenuChoice& choice) {
    TAlgoBlock* block = Block();
    TExtImage& surface = Surface();
    if (choice.Kind == TLinkMenuKind::IOConnection) {
        FView.ShowIOForm(child, *FLinkSource, true);
        return;
    }
    block->ClearLinkMarks();
    switch (choice.Kind) {
        case TLinkMenuKind::NewLink:
            // Only arms the mode: FLinkSource keeps the first end, and a left press on a fitting
            // pin makes PressInMode call CreateLinkPair.
            FDrawMode = FLinkSource->GetIOType() == ioOutput ? dmLinkToInput : dmLinkToOutput;
            FView.SetScreenCursor(TGestureCursor::HandPoint);
            return;
        case TLinkMenuKind::GoTo: {
            TLink* link = SourceLinkAt(choice.LinkIndex);
            if (!link || !link->GetPartner()) return;
            TAlgoBlock* here = BlockOf(FLinkSource);
            TAlgoBlock* there = BlockOf(link->GetPartner()->GetOwner());
            Erase(here, surface);
            if (there != here) Erase(there, surface);
            // Both ends are marked; the marks last until LeftPress or a later menu choice calls
            // ClearLinkMarks.
            link->SetMark(true);
            link->GetPartner()->SetMark(true);
            FView.Repaint();
            return;
        }
        case TLinkMenuKind::Delete: {
            TLink* link = SourceLinkAt(choice.LinkIndex);
            if (!link) return;
            TLink* partner = link->GetPartner();
            // The partner and both blocks are looked up before anything is removed, and the blocks
            // are erased with their links in place. Both ends must go, or BuildLinkMenu would
            // later meet a broken pair.
            TPars* partnerPar = partner ? partner->GetOwner() : nullptr;
            TAlgoBlock* here = BlockOf(FLinkSource);
            TAlgoBlock* there = BlockOf(partnerPar);
            Erase(here, surface);
            Erase(there, surface);
            FLinkSource->GetLinks().Remove(link);
            if (partnerPar) partnerPar->GetLinks().Remove(partner);
            Redraw(here, surface);
            Redraw(there, surface);
            return;
        }
        case TLinkMenuKind::Number:
            if (TLink* link = SourceLinkAt(choice.LinkIndex)) FView.EditLinkNumber(*link);
            return;
        default:
            return;
    }
}

void TDiagramGestures::CreateLinkPair() {
    TAlgoBlock* block = Block();
    TPars* source = FLinkSource;
    TPars* target = FLinkTarget;
    // Each end is placed before the next identity is chosen, so the two
    // never share one.
    auto* first = new TLink;
    int32_t id = first->GetID();
    block->MakeUniqueLinkId(id);
    first->SetID(id);
    source->AddLink(first);
    auto* second = new TLink;
    id = second->GetID();
    block->MakeUniqueLinkId(id);
    second->SetID(id);
    target->AddLink(second);
    first->Attach(source, second);
    second->Attach(target, first);
    // All links of one output share a number. If the output now has two links and the one at index
    // 0 carries 4, every end on it and every partner gets 4; a first link takes the next free
    // number instead.
    TPars* output = source->GetIOType() == ioOutput ? source : target;
    if (output->GetLinks().GetCount() > 1) {
        TLink* leading = LinkAt(*output, 0);
        SetOutputLinkNumber(*leading, Surface(), leading->GetNumber());
    } else {
        int32_t number = block->NextFreeLinkNumber();
        first->SetNumber(number);
        second->SetNumber(number);
    }
    Redraw(BlockOf(source), Surface());
    Redraw(BlockOf(target), Surface());
    FLinkTarget = nullptr;
    ResetMode();
}

bool TDiagramGestures::AcceptsLibraryItem(const TLibFunction* item, TUnitPoint at) const {
    TAlgoBlock* block = Block();
    return block && item && !block->FindChildInDropArea(at.X, at.Y) &&
           item->GetUnderLevel() == block->GetLevel();
}

bool TDiagramGestures::DragOver(const TDragObject& source, int32_t x, int32_t y) {
    if (!Block()) return false;
    TUnitPoint at = Surface().ToModel(x, y);
    switch (source.Kind) {
        case TDragKind::LibraryItem:
            return AcceptsLibraryItem(source.Item, at);
        case TDragKind::BlockMove:
            // A drag begun in another diagram is refused, because the copies being moved sit in
            // that diagram's own FMoveBuffer.
            return source.Origin == this && BlockDragOver(at);
        case TDragKind::TextRegion:
            return true;
    }
    return false;
}

void TDiagramGestures::DragDrop(const TDragObject& source, int32_t x, int32_t y) {
    if (!Block()) return;
    switch (source.Kind) {
        case TDragKind::LibraryItem:
            if (source.Item) FView.DropLibraryItem(*source.Item, Surface().ToModel(x, y));
            break;
        case TDragKind::BlockMove:
            if (source.Origin == this) BlockDrop();
            break;
        case TDragKind::TextRegion:
            FView.MoveTextRegion(source.TextRegion, x, y);
            break;
    }
    FView.RenderTextRegions();
}

bool TDiagramGestures::BlockDragOver(TUnitPoint at) {
    if (!FMoveBuffer) return false;
    // Moves the copies by the step since the last call, not since the press: from X 100 to 130
    // they move 30, then to 135 only 5. FDragOrigin must therefore follow each time, even when the
    // place is refused.
    FMoveBuffer->MoveChildrenBy(at.X - FDragOrigin.X, at.Y - FDragOrigin.Y);
    FDragOrigin = at;
    return !Block()->FindChildOverlapping(*FMoveBuffer);
}

void TDiagramGestures::BlockDrop() {
    if (!FMoveBuffer) return;
    TAlgoBlock* block = Block();
    // The prototypes are erased at the drop position before the originals take it over.
    // UpdateMovedLines still reads the buffer, so it is freed last.
    FMoveBuffer->DrawPrototypes(Surface(), 1);
    FMoveBuffer->CommitMovedCopies();
    FView.Repaint();
    block->UpdateMovedLines(*FMoveBuffer);
    FMoveBuffer->DrawPrototypes(Surface(), 0);
    FMoveBuffer.reset();
}

// Frees the copies of a drag that ended without a drop here; after BlockDrop the buffer is already
// empty and nothing happens.
void TDiagramGestures::EndBlockDrag() { FMoveBuffer.reset(); }

// Gives the number to every link of the parameter that holds this one and to their partners,
// redrawing each partner's block on the way and the holder's once at the end. A link without an
// owner is numbered alone.
void SetOutputLinkNumber(TLink& link, TExtImage& surface, int32_t number) {
    TPars* holder = link.GetOwner();
    if (!holder) {
        link.SetNumber(number);
        return;
    }
    for (TListNode* node = holder->GetLinks().GetFirst(); node; node = node->GetNext()) {
        auto* end = static_cast<TLink*>(node->GetItem());
        end->SetNumber(number);
        if (TLink* partner = end->GetPartner()) {
            partner->SetNumber(number);
            Redraw(BlockOf(partner->GetOwner()), surface);
        }
    }
    Redraw(BlockOf(holder), surface);
}

// Accepts leading blanks and one sign, then stops at the first character that is no digit: " 12ab"
// gives 12. Text without digits, or a number outside the 32-bit range, gives 0.
int32_t LinkNumberFromText(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    bool digits = false;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        digits = true;
        value = value * 10 + (text[at] - '0');
        // One more than INT32_MAX is let through for the negative limit: "-2147483648" is read as
        // 2147483648 and negated into range, while the same digits without the sign become 0 at
        // the last check. Leaving here also keeps long digit strings from overflowing value.
        if (value > int64_t(INT32_MAX) + 1) return 0;
    }
    if (!digits) return 0;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}
