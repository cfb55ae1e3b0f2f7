// How a block is drawn in its owner's diagram: pins, markers and captions on
// the diagram surface, and the three pictures placed in their slots.
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/algoblock.h"
#include "model/link.h"
#include "model/modelhost.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "xml/i18n.h"

namespace {

// The mode that wipes what was drawn before; the other modes draw.
constexpr int32_t kErase = 1;

TColor TypeColour(TParType type) {
    switch (type) {
        case ptBool: return clGreen;
        case ptInt: return clPurple;
        case ptTime: return clGray;
        case ptDate: return clBlack;
        default: return clBlue;
    }
}

// The slot at a point given in surface units, sized in units too.
void PlaceSlot(TPictureSlot& slot, const TExtImage& surface, int32_t x, int32_t y,
               int32_t width, int32_t height, int32_t shiftDown) {
    // The position goes from units to the surface's screen scale and then to the parent's
    // coordinates, while width and height are only scaled. The shift is added after that, so it
    // stays the same size at any scale.
    TUnitPoint at = surface.ToParent(surface.ToScreen(x), surface.ToScreen(y));
    at.Y += shiftDown;
    slot.Rect = {at.X, at.Y, at.X + surface.ToScreen(width), at.Y + surface.ToScreen(height)};
}

}  // namespace

// Makes only the slots that are still missing, so a second call keeps the existing ones with their
// handlers and rectangles.
void TAlgoBlock::SetOwnerC(void* control) {
    FOwnerC = control;
    for (auto* slot : {&FFeetSlot, &FBodySlot, &FHeadSlot})
        if (!*slot) *slot = std::make_unique<TPictureSlot>();
    ShowPictures();
}

// Slots are null until SetOwnerC has made them, hence the tests. Whatever changes FSelected has to
// call this, or the old picture stays in the slot.
void TAlgoBlock::ShowPictures() {
    if (FHeadSlot) FHeadSlot->Picture = FSelected ? FSHead : FHead;
    if (FBodySlot) FBodySlot->Picture = FSelected ? FSBody : FBody;
    if (FFeetSlot) FFeetSlot->Picture = FSelected ? FSFeet : FFeet;
}

// The event is a pointer to a member of the slot, so one loop serves all five setters. Children
// without slots are passed over, which means the slots must exist before the handlers are set.
void TAlgoBlock::SetChildHandler(TSlotHandler TPictureSlot::*event, const TSlotHandler& handler) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        for (TPictureSlot* slot : {child->GetHeadSlot(), child->GetBodySlot(), child->GetFeetSlot()})
            if (slot) slot->*event = handler;
}

void TAlgoBlock::SetOnMsDown(const TSlotHandler& handler) {
    SetChildHandler(&TPictureSlot::OnMsDown, handler);
}
void TAlgoBlock::SetOnMsMove(const TSlotHandler& handler) {
    SetChildHandler(&TPictureSlot::OnMsMove, handler);
}
void TAlgoBlock::SetOnMsUp(const TSlotHandler& handler) {
    SetChildHandler(&TPictureSlot::OnMsUp, handler);
}
void TAlgoBlock::SetOnDrOver(const TSlotHandler& handler) {
    SetChildHandler(&TPictureSlot::OnDrOver, handler);
}
void TAlgoBlock::SetOnDrDrop(const TSlotHandler& handler) {
    SetChildHandler(&TPictureSlot::OnDrDrop, handler);
}

void TAlgoBlock::SetChildrenLook(void* control, const TPictureHandle& head,
                                 const TPictureHandle& body, const TPictureHandle& feet,
                                 const TPictureHandle& sHead, const TPictureHandle& sBody,
                                 const TPictureHandle& sFeet) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) {
        // Comes first because it creates the slots that the pictures are shown in.
        child->SetOwnerC(control);
        child->SetHead(head);
        child->SetBody(body);
        child->SetFeet(feet);
        child->SetSHead(sHead);
        child->SetSBody(sBody);
        child->SetSFeet(sFeet);
    }
}

void TAlgoBlock::SetFramePen(TExtImage& surface, int32_t mode) const {
    TColor colour = mode == kErase ? clWhite : FSelected ? clSelection : clBlack;
    surface.SetPen(colour, TPenMode::Copy, 2);
}

// On erasing, NotXor turns a pixel white where it already has the pen's colour. The pen therefore
// takes the same colour as for drawing, and the selection must not have changed since the pin was
// drawn.
void TAlgoBlock::SetPinPen(TExtImage& surface, const TPars& par, int32_t mode) const {
    surface.SetPen(FSelected ? clSelection : TypeColour(par.GetType()),
                   mode == kErase ? TPenMode::NotXor : TPenMode::Copy, 2);
}

void TAlgoBlock::SetCaptionFont(TExtImage& surface, int32_t mode, int32_t kind) {
    // White text on a solid white brush blanks the caption together with its background.
    if (mode == kErase) {
        surface.SetBrushStyle(TBrushStyle::Solid);
        surface.SetBrushColor(clWhite);
        surface.SetFont(0, clWhite, false, false, "");
        return;
    }
    static const struct {
        const char* Name;
        int32_t Size;
        bool Bold;
        TColor Text;
    } kinds[] = {{"Verdana", 10, true, clBlack},
                 {"Verdana", 8, false, clBlack},
                 {"Arial", 9, false, clBlue},
                 {"Tahoma", 11, true, clPurple}};
    // A kind outside 0 to 3 falls back to the first entry, the bold block title.
    const auto& k = kinds[kind >= 0 && kind < 4 ? kind : 0];
    surface.SetBrushColor(kind == 1 ? clWhite : clSilver);
    surface.SetBrushStyle(TBrushStyle::Clear);
    surface.SetFont(k.Size, k.Text, k.Bold, false, k.Name);
}

// Draws only a block marked by FRedraw, but erases regardless of it. A block without a head
// picture is not drawn at all.
void TAlgoBlock::Draw(TExtImage& surface, int32_t mode) {
    if (!FHead) return;
    if (!FRedraw && mode != kErase) return;
    SetFramePen(surface, mode);
    // Must come before the head, body and captions: DrawPins fits the block's height to its pins,
    // and the other rectangles are worked out from that height.
    DrawPins(surface, mode);
    if (mode == kErase) {
        DrawHead(surface, mode);
    } else {
        PlaceBodyPictures(surface);
        DrawHead(surface, mode);
        SetCaptionFont(surface, mode, 1);
        DrawPinCaptions(surface);
    }
    // An erased block is due for drawing again, while a drawn one is skipped until something marks
    // it.
    FRedraw = mode == kErase;
}

void TAlgoBlock::RepaintImages() {
    if (FHeadSlot || FBodySlot || FFeetSlot) ModelHost().RepaintPictures(*this);
}

void TAlgoBlock::DrawChildren(TExtImage& surface) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->Draw(surface, 0);
}

void TAlgoBlock::EraseChildren(TExtImage& surface) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->Draw(surface, kErase);
}

// The index counts only the visible pins of one direction, as GetPinPosition expects. Hidden
// parameters take no place and leave no gap.
void TAlgoBlock::DrawPins(TExtImage& surface, int32_t mode) {
    FitHeightToPins();
    for (int32_t side = 0; side < 2; ++side) {
        TIODirection direction = side ? ioOutput : ioInput;
        int32_t index = 0;
        for (TPars* par = FindVisiblePar(FPars, direction); par;
             par = FindVisiblePar(ChainNext(par), direction))
            DrawPin(surface, *par, index++, side, mode);
    }
}

void TAlgoBlock::DrawPin(TExtImage& surface, const TPars& par, int32_t index, int32_t side,
                         int32_t mode) {
    bool erase = mode == kErase;
    TUnitPoint pin = GetPinPosition(index, side);
    SetPinPen(surface, par, mode);
    surface.Line(pin.X, pin.Y, pin.X + 10, pin.Y);
    SetFramePen(surface, mode);
    // The outer end of the stub, where lines attach: the left end for an input, and 10 units
    // further right for an output.
    int32_t x = side ? pin.X + 10 : pin.X, y = pin.Y;
    bool output = par.GetIOType() == ioOutput;
    auto markerText = [&](const std::string& text) {
        if (output)
            surface.DrawText(text, x + 5, y - 6, x + 45, y + 5, TTextAlign::Left);
        else
            surface.DrawText(text, x - 45, y - 6, x - 5, y + 5, TTextAlign::Right);
    };
    // Marks the pin with a small square, blue for an output and red for an input, and the
    // terminal's name. The search ends at the first terminal bound to the parameter.
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal)) {
        if (terminal->GetParameter() != &par) continue;
        surface.SetBrushStyle(TBrushStyle::Solid);
        surface.SetBrushColor(erase ? clWhite : output ? clBlue : clRed);
        surface.FillRect(x - 2, x + 2, y - 2, y + 2);
        surface.SetBrushColor(clWhite);
        surface.SetFont(8, erase ? clWhite : clBlack, false, false, "Verdana");
        markerText(terminal->GetTermName());
        break;
    }
    // Painted after the terminal's marker and in the same place, so a parameter that has both
    // shows the link.
    const TPtrList& links = par.GetLinks();
    if (links.GetCount() == 0) return;
    surface.SetBrushStyle(TBrushStyle::Solid);
    surface.SetBrushColor(erase ? clWhite : clGreen);
    surface.FillRect(x - 2, x + 2, y - 2, y + 2);
    bool marked = false;
    // One marked link is enough to highlight the text, although the number shown is that of the
    // first link.
    for (TListNode* node = links.GetFirst(); node; node = node->GetNext())
        marked = marked || static_cast<TLink*>(node->GetItem())->GetMark();
    surface.SetBrushColor(marked && !erase ? clSelection : clWhite);
    surface.SetFont(8, erase ? clWhite : marked ? clWhite : clGreen, false, false, "Verdana");
    int32_t number = static_cast<TLink*>(links.GetFirst()->GetItem())->GetNumber();
    markerText(I18N.Translate("LINK") + "," + std::to_string(number));
}

void TAlgoBlock::DrawHead(TExtImage& surface, int32_t mode) {
    TUnitRect head = GetHeadRect();
    bool device = FUnderLevel == blDevice;
    // A device's head is wider than its body by 3 units on each side. A head from 10 to 90 gets a
    // slot that starts at 7 and is 86 wide.
    int32_t e = device ? 3 : 0;
    if (FHeadSlot)
        PlaceSlot(*FHeadSlot, surface, head.Left - e, head.Top, head.Right - head.Left + 2 * e,
                  20, 2);
    // Runs on erasing too, since the captions are drawn on the surface itself and have to be wiped
    // from it.
    SetCaptionFont(surface, mode, FModel ? 3 : 0);
    std::string caption = GetDisplayCaption();
    // A device has its caption inside the head; other blocks have it in the space above.
    surface.DrawText(caption, head.Left, device ? head.Top + 8 : head.Top - 30, head.Right,
                     head.Bottom + 2, TTextAlign::Centre);
    // A device that is no container also shows its own caption above the head, unless that is
    // empty or the same as the text just drawn.
    if (device && !FContainer && !GetCaption().empty() && GetCaption() != caption) {
        SetCaptionFont(surface, mode, 2);
        surface.DrawText(GetCaption(), head.Left, head.Top - 30, head.Right, head.Bottom - 2,
                         TTextAlign::Right);
    }
}

void TAlgoBlock::PlaceBodyPictures(TExtImage& surface) {
    if (!FBodySlot || !FFeetSlot) return;
    TUnitRect inner = GetBodyRect();
    // A device keeps its feet inside the outline, other blocks hang them below it. With Top 0 and
    // Bottom 100, a device has its body at 20 to 80 and its feet at 80 to 100; another block has
    // them at 20 to 100 and 100 to 120.
    int32_t f = FUnderLevel == blDevice ? 20 : 0;
    int32_t width = inner.Right - inner.Left;
    PlaceSlot(*FBodySlot, surface, inner.Left, inner.Top + 20, width,
              inner.Bottom - inner.Top - f - 20, 0);
    // The feet move up by 2 as the head moves down by 2, so both overlap the body.
    PlaceSlot(*FFeetSlot, surface, inner.Left, inner.Bottom - f, width, 20, -2);
}

// One pass over the parameters with a counter for each side. The counters must advance in the same
// order as in DrawPins, or the captions would stand beside the wrong pins.
void TAlgoBlock::DrawPinCaptions(TExtImage& surface) {
    int32_t inputs = 0, outputs = 0;
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        if (!par->GetVisible()) continue;
        if (par->GetIOType() == ioInput) {
            TUnitRect box = GetPinCaptionBox(inputs++, 0);
            surface.DrawText(par->GetLabel(), box.Left + 3, box.Top, box.Right, box.Bottom,
                             TTextAlign::Left);
        } else {
            TUnitRect box = GetPinCaptionBox(outputs++, 1);
            surface.DrawText(par->GetLabel(), box.Left, box.Top, box.Right - 3, box.Bottom,
                             TTextAlign::Right);
        }
    }
}

void TAlgoBlock::ToggleSelected() {
    FSelected = !FSelected;
    ShowPictures();
    FRedraw = true;
}

// A block that was not selected loses its redraw mark, so the next DrawChildren repaints only the
// blocks whose look has changed.
void TAlgoBlock::Deselect() {
    if (!FSelected) {
        FRedraw = false;
        return;
    }
    FSelected = false;
    FRedraw = true;
    ShowPictures();
}

void TAlgoBlock::DeselectAll() {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) {
        // Has to precede the loop over the lines: Deselect clears the redraw mark of an unselected
        // block, and would undo the MarkForRedraw made for a deselected line.
        child->Deselect();
        for (TPars* par = child->FPars; par; par = ChainNext(par)) {
            if (!par->IsVisibleAs(ioInput) || !par->GetLine() || !par->GetLine()->GetSelected())
                continue;
            par->GetLine()->SetSelected(false);
            child->MarkForRedraw();
        }
    }
    // Lines that end at this diagram's own outputs are held by the block itself, not by a child.
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        if (!par->IsVisibleAs(ioOutput) || !par->GetLine() || !par->GetLine()->GetSelected())
            continue;
        par->GetLine()->SetSelected(false);
        MarkForRedraw();
    }
}

// Draws this block's own parameters as pins on the frame of the diagram inside it, inputs on one
// side and outputs on the other.
void TAlgoBlock::DrawEdgePins(TExtImage& surface, int32_t mode) {
    bool erase = mode == kErase;
    surface.SetPen(erase ? clWhite : clGray, TPenMode::Copy, 2);
    surface.DrawFrame();
    surface.SetBrushColor(clWhite);
    surface.SetFont(13, erase ? clWhite : clGreen, true, false, "Verdana");
    int32_t counts[2] = {CountVisiblePars(FPars, ioInput), CountVisiblePars(FPars, ioOutput)};
    // Labels first, then the stubs over them; each column starts afresh.
    int32_t lastY[2] = {INT32_MIN, INT32_MIN};
    int32_t index[2] = {0, 0};
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        if (!par->GetVisible()) continue;
        int32_t side = par->GetIOType() == ioOutput;
        surface.DrawFramePinLabel(side, TExtImage::PinFraction(index[side]++, counts[side]),
                                  lastY[side], par->GetLabel());
    }
    // The stubs need the same fractions as their labels, so both counters start again from 0.
    index[0] = index[1] = 0;
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        if (!par->GetVisible()) continue;
        int32_t side = par->GetIOType() == ioOutput;
        surface.DrawFramePinStub(side, TExtImage::PinFraction(index[side]++, counts[side]));
    }
}

// Moves the start of each line that leaves a frame input to where that pin now lies on the
// surface. Needed because the pin's place depends on the surface and on the number of visible
// inputs.
void TAlgoBlock::AnchorInputLines(TExtImage& surface) {
    int32_t count = CountVisiblePars(FPars, ioInput);
    int32_t index = 0;
    for (TPars* par = FindVisiblePar(FPars, ioInput); par;
         par = FindVisiblePar(ChainNext(par), ioInput), ++index) {
        int32_t xFrom, xTo, y;
        surface.GetFramePinPos(false, TExtImage::PinFraction(index, count), xFrom, xTo, y);
        std::vector<TLine*> leaving = par->GetSourcedLines();
        for (TLine* line : leaving) {
            TPars* holder = line->GetOwner2();
            // A line counts only while the parameter at its far end still holds it.
            if (!holder || holder->GetLine() != line) continue;
            TAlgoBlock* block = static_cast<TAlgoBlock*>(holder->GetOwner());
            // A line of this diagram ends at a visible input of a child, or runs straight through
            // to a visible output of this block. The parameter can have lines in the owner's
            // diagram as well, and those must not be moved here.
            bool inDiagram = holder->IsVisibleAs(ioInput) ? block && block->GetOwner() == this
                                                          : block == this && holder->IsVisibleAs(ioOutput);
            TLineSection* first = line->GetSections();
            if (!inDiagram || !first) continue;
            // A line already in place is left alone, which spares the segment updates.
            if (first->GetX0() == xTo && first->GetY0() == y) continue;
            first->SetY0(y);
            first->SetX0(xTo);
            first->UpdateSegments();
            first->LastOfChain()->UpdateSegments();
        }
    }
}

// The counterpart for the outputs. An output holds its one incoming line itself, so no search is
// needed, and it is the end of the last section that moves.
void TAlgoBlock::AnchorOutputLines(TExtImage& surface) {
    int32_t count = CountVisiblePars(FPars, ioOutput);
    int32_t index = 0;
    for (TPars* par = FindVisiblePar(FPars, ioOutput); par;
         par = FindVisiblePar(ChainNext(par), ioOutput), ++index) {
        int32_t xFrom, xTo, y;
        surface.GetFramePinPos(true, TExtImage::PinFraction(index, count), xFrom, xTo, y);
        TLine* line = par->GetLine();
        TLineSection* last = line && line->GetSections() ? line->GetSections()->LastOfChain() : nullptr;
        if (!last || (last->GetX1() == xFrom && last->GetY1() == y)) continue;
        last->SetY1(y);
        last->SetX1(xFrom);
        line->GetSections()->UpdateSegments();
        last->UpdateSegments();
    }
}

void TAlgoBlock::DrawPrototypes(TExtImage& surface, int32_t mode) {
    for (TAlgoBlock* copy = FItems; copy; copy = ChainNext(copy)) {
        // A copy that is its own prototype stands for no other block, so there is nothing to draw
        // for it.
        auto* source = static_cast<TAlgoBlock*>(copy->GetPrototypeObj());
        if (source != copy) source->Draw(surface, mode);
    }
}

// The origin is subtracted from the slots' rectangles: with ox 100, a slot whose left edge is 130
// is painted at 30. Empty slots and pictures of another kind than TCanvasPicture are skipped.
void TAlgoBlock::PaintToBitmap(TCanvas& canvas, int32_t ox, int32_t oy) const {
    for (const TAlgoBlock* child = FItems; child; child = ChainNext(child))
        for (const TPictureSlot* slot :
             {child->GetHeadSlot(), child->GetBodySlot(), child->GetFeetSlot()}) {
            if (!slot) continue;
            auto* picture = dynamic_cast<const TCanvasPicture*>(slot->Picture.get());
            if (!picture) continue;
            canvas.DrawPicture(*picture, slot->Rect.Left - ox, slot->Rect.Top - oy,
                               slot->Rect.Right - ox, slot->Rect.Bottom - oy);
        }
}
