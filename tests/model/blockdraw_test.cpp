/*
 * Draws blocks onto a recording canvas and checks the recorded operations, so that colours,
 * positions, text order and repaint marks can be compared without a screen. TDrawFixture puts one
 * child block at (200, 200) in a diagram and gives it pictures; the tests change the block, draw
 * it and read the operations back. Draw takes a mode: 0 paints and clears the redraw mark, and
 * paints nothing when the mark is off, while 1 erases by drawing the strokes again and sets the
 * mark. Further tests cover the lines that end at the diagram's own edge pins.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/line.h"
#include "drawing/linesection.h"
#include "drawing/recordingcanvas.h"
#include "model/algoblock.h"
#include "model/funcpar.h"
#include "model/link.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"

namespace {

// A block picture that the canvas can draw, as the editor's loader makes.
class TSlotPicture final : public TPicture, public TCanvasPicture {
  public:
    explicit TSlotPicture(std::string name) : FName(std::move(name)) {}
    const std::string& GetName() const override { return FName; }

  private:
    std::string FName;
};

std::string Name(const TPictureHandle& picture) {
    auto* named = dynamic_cast<const TSlotPicture*>(picture.get());
    return named ? named->GetName() : std::string();
}

// The order matters, as tests pick parameters by position: the hidden H stands fifth, so F has
// chain index 5 although it is the fifth pin drawn.
const char* const kTypesText =
    "PARAMETER = A{ IO = INPUT; TYPE = BOOL; }\n"
    "PARAMETER = B{ IO = INPUT; TYPE = INT; }\n"
    "PARAMETER = T{ IO = INPUT; TYPE = TIME; }\n"
    "PARAMETER = D{ IO = INPUT; TYPE = DATE; }\n"
    "PARAMETER = H{ IO = INPUT; TYPE = BOOL; VISIBLE = FALSE; }\n"
    "PARAMETER = F{ IO = OUTPUT; TYPE = FLOAT; }\n"
    "PARAMETER = S{ IO = OUTPUT; TYPE = STRING; }\n";

// The item is declared before the diagram and so outlives it, for the child is built on it. The
// child gets its look only because it is added before SetChildrenLook runs: a child added later
// has no picture slots. Callers that pass an empty text get a block without pins, which leaves
// only pictures and captions in the recording.
struct TDrawFixture {
    TDrawFixture(const char* text = kTypesText) : item(MakeItem(text)) {
        block = diagram.AddChild(item.get(), true);
        block->SetX(200);
        block->SetY(200);
        block->SetCaption("Mixer");
        head = std::make_shared<TSlotPicture>("head");
        diagram.SetChildrenLook(&canvas, head, std::make_shared<TSlotPicture>("body"),
                                std::make_shared<TSlotPicture>("feet"),
                                std::make_shared<TSlotPicture>("shead"),
                                std::make_shared<TSlotPicture>("sbody"),
                                std::make_shared<TSlotPicture>("sfeet"));
    }
    // The pin stubs drawn: lines 10 units long of the pins' pen.
    std::vector<const TCanvasOp*> Stubs() const {
        // These point into the recording, so they must be read before the canvas is cleared or
        // drawn on again.
        std::vector<const TCanvasOp*> stubs;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Kind == TCanvasOpKind::Line && op.A[1] == op.A[3] && op.A[2] - op.A[0] == 10)
                stubs.push_back(&op);
        return stubs;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Kind == TCanvasOpKind::Text) texts.push_back(op.Text);
        return texts;
    }
    const TCanvasOp* TextOp(const std::string& text) const {
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Kind == TCanvasOpKind::Text && op.Text == text) return &op;
        return nullptr;
    }

    std::unique_ptr<TLibFunction> item;
    TAlgoBlock diagram{nullptr, nullptr, false};
    TAlgoBlock* block;
    TPictureHandle head;
    TRecordingCanvas canvas;
    TExtImage surface{&canvas, 1000, 1000};
};

TEST(BlockDraw, NothingWithoutAHeadPicture) {
    TDrawFixture f;
    f.block->SetHead(nullptr);
    f.block->Draw(f.surface, 0);
    f.block->Draw(f.surface, 1);
    EXPECT_TRUE(f.canvas.Ops().empty());
}

TEST(BlockDraw, PinColoursByTypeAndSelection) {
    TDrawFixture f;
    f.block->Draw(f.surface, 0);
    auto stubs = f.Stubs();
    const TColor expected[] = {clGreen, clPurple, clGray, clBlack, clBlue, clBlue};
    ASSERT_EQ(stubs.size(), 6u);  // the hidden one is not drawn
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(stubs[i]->PenColour, expected[i]) << i;
        EXPECT_EQ(stubs[i]->PenMode, TPenMode::Copy);
        EXPECT_EQ(stubs[i]->PenWidth, 2);
    }
    // Four inputs fit the height to 4 cells; the first input from the left edge.
    EXPECT_EQ(f.block->GetHalfHeight(), 4);
    // Stubs run left to right on both sides. The block reaches 50 units to each side of 200, so an
    // input's stub covers 150 to 160 and an output's 240 to 250.
    EXPECT_EQ(stubs[0]->A[0], 150);
    EXPECT_EQ(stubs[4]->A[0], 240);
    // Drawn once; drawn again only when marked.
    EXPECT_FALSE(f.block->GetRedrawMark());
    f.canvas.Clear();
    f.block->Draw(f.surface, 0);
    EXPECT_TRUE(f.canvas.Ops().empty());

    f.block->ToggleSelected();
    EXPECT_TRUE(f.block->GetRedrawMark());
    EXPECT_EQ(Name(f.block->GetHeadSlot()->Picture), "shead");
    f.block->Draw(f.surface, 0);
    for (const TCanvasOp* stub : f.Stubs()) EXPECT_EQ(stub->PenColour, clSelection);
    // Erasing goes over the strokes again and marks for the next drawing.
    f.canvas.Clear();
    f.block->Draw(f.surface, 1);
    ASSERT_EQ(f.Stubs().size(), 6u);
    // Not-xor of a colour with itself gives all ones, which is white, so the same stroke drawn
    // over itself turns white.
    for (const TCanvasOp* stub : f.Stubs()) EXPECT_EQ(stub->PenMode, TPenMode::NotXor);
    EXPECT_TRUE(f.block->GetRedrawMark());
    f.block->Deselect();
    EXPECT_EQ(Name(f.block->GetHeadSlot()->Picture), "head");
    f.block->Deselect();
    EXPECT_FALSE(f.block->GetRedrawMark());
}

TEST(BlockDraw, TerminalAndLinkMarkersShareThePin) {
    TDrawFixture f;
    TPars* a = f.block->GetPars();
    TTerminal* terminal = f.block->AddTerminal();
    terminal->SetTermName("DI1");
    ASSERT_TRUE(terminal->SetParameter(a));
    auto* link = new TLink;
    link->SetNumber(5);
    a->AddLink(link);
    // The chain counts hidden parameters, so index 5 is F, the first output.
    TPars* f_out = ChainItemAt(f.block->GetPars(), 5);
    auto* marked = new TLink;
    marked->SetNumber(7);
    marked->SetMark(true);
    f_out->AddLink(marked);
    f.block->Draw(f.surface, 0);

    auto texts = f.Texts();
    // A missing text gives the size of the list, so DI1 is checked first; otherwise the position
    // test after it would compare with an offset past the end.
    auto at = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    ASSERT_LT(at("DI1"), static_cast<long>(texts.size()));
    EXPECT_EQ(at("LINK,5"), at("DI1") + 1);  // the link text last
    const TCanvasOp* name = f.TextOp("DI1");
    const TCanvasOp* input = f.TextOp("LINK,5");
    const TCanvasOp* output = f.TextOp("LINK,7");
    ASSERT_TRUE(name && input && output);
    // An input's marker text sits left of the pin, an output's right of it.
    EXPECT_LT(name->A[2], 150);
    EXPECT_EQ(input->A[0], name->A[0]);
    EXPECT_GT(output->A[0], 250);
    EXPECT_EQ(input->Font.Colour, clGreen);
    // A marked link stands out in its text, white on the selection colour; the fills below stay
    // green for marked and unmarked alike.
    EXPECT_EQ(output->Font.Colour, clWhite);
    EXPECT_EQ(output->BrushColour, clSelection);
    EXPECT_EQ(name->Font.Colour, clBlack);
    std::vector<TColor> fills;
    for (const TCanvasOp& op : f.canvas.Ops())
        if (op.Kind == TCanvasOpKind::FillRect) fills.push_back(op.BrushColour);
    EXPECT_EQ(fills, (std::vector<TColor>{clRed, clGreen, clGreen}));
}

TEST(BlockDraw, CaptionKinds) {
    TTestHost host;
    // The library item and the block have different captions, Mixing valve here and Mixer from the
    // fixture, so each row shows which of them is drawn.
    auto library = MakeItem("CAPTION = \"Mixing valve\"; FUNCTION = \"MIX\";");
    host.Items["MIX"] = library.get();
    const struct {
        const char* Case;
        bool Model, Device, Container;
        std::vector<std::string> Texts;
        std::string Family;
        TColor Colour;
    } rows[] = {
        {"plain", false, false, false, {"Mixing valve"}, "Verdana", clBlack},
        {"model", true, false, false, {"Mixing valve"}, "Tahoma", clPurple},
        {"in a device", false, true, false, {"Mixing valve", "Mixer"}, "Verdana", clBlack},
        {"container in a device", false, true, true, {"Mixer"}, "Verdana", clBlack},
    };
    for (const auto& row : rows) {
        TDrawFixture f("");
        f.block->SetFunctionName("MIX");
        f.block->SetModel(row.Model);
        f.block->SetContainer(row.Container);
        f.block->SetUnderLevel(row.Device ? blDevice : blProject);
        f.block->Draw(f.surface, 0);
        EXPECT_EQ(f.Texts(), row.Texts) << row.Case;
        const TCanvasOp* caption = f.TextOp(row.Texts[0]);
        EXPECT_EQ(caption->Font.Family, row.Family) << row.Case;
        EXPECT_EQ(caption->Font.Colour, row.Colour) << row.Case;
        EXPECT_TRUE(caption->Font.Bold) << row.Case;
        if (row.Texts.size() > 1) {
            const TCanvasOp* device = f.TextOp(row.Texts[1]);
            EXPECT_EQ(device->Font.Family, "Arial");
            EXPECT_EQ(device->Font.Colour, clBlue);
        }
    }
}

TEST(BlockDraw, SlotsFollowTheBlockAndTheZoom) {
    TDrawFixture f("");
    f.surface.SetControlPos(5, 7);
    f.block->SetUnderLevel(blDevice);
    f.block->Draw(f.surface, 0);
    // Head: 3 units wider on each side in a device, 2 pixels lower.
    EXPECT_EQ(f.block->GetHeadSlot()->Rect, (TUnitRect{5 + 157, 7 + 170 + 2, 5 + 243, 7 + 192}));
    // The block spans 170 to 230, as three cells of 10 units lie above and below 200. The feet
    // take the last 20 units moved up by 2, so 208 to 228, and overlap the body by those 2.
    EXPECT_EQ(f.block->GetBodySlot()->Rect, (TUnitRect{5 + 160, 7 + 190, 5 + 240, 7 + 210}));
    EXPECT_EQ(f.block->GetFeetSlot()->Rect, (TUnitRect{5 + 160, 7 + 208, 5 + 240, 7 + 228}));

    TRecordingCanvas print;
    // The given origin is taken off again, so the bitmap holds plain block coordinates: 5 + 157
    // becomes 157, and 7 + 228 becomes 228.
    f.diagram.PaintToBitmap(print, 5, 7);
    ASSERT_EQ(print.Ops().size(), 3u);
    EXPECT_EQ(print.Ops()[0].Text, "head");
    EXPECT_EQ(print.Ops()[0].A[0], 157);
    EXPECT_EQ(print.Ops()[2].Text, "feet");
    EXPECT_EQ(print.Ops()[2].A[3], 228);

    TExtImage half(&f.canvas, 500, 500);
    half.MultiplyScale(0.5f);
    // The block has just been drawn, so without the mark this drawing would do nothing and the old
    // rectangles would remain. At half scale 160 to 240 becomes 80 to 120; this surface has no
    // control offset.
    f.block->MarkForRedraw();
    f.block->Draw(half, 0);
    EXPECT_EQ(f.block->GetBodySlot()->Rect, (TUnitRect{80, 95, 120, 105}));
}

TEST(BlockDraw, HandlersReachEveryChildsSlots) {
    TDrawFixture f("");
    int calls = 0;
    TAlgoBlock* seen = nullptr;
    // One handler set on the diagram is passed to the slots of its children, and it receives the
    // child whose slot was hit, not the diagram.
    f.diagram.SetOnMsDown([&](TAlgoBlock& block, const TSlotEvent& event) {
        ++calls;
        seen = &block;
        EXPECT_EQ(event.X, 3);
    });
    for (TPictureSlot* slot : {f.block->GetHeadSlot(), f.block->GetBodySlot(), f.block->GetFeetSlot()})
        slot->OnMsDown(*f.block, {3, 4, 1});
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen, f.block);
    EXPECT_FALSE(f.block->GetHeadSlot()->OnMsUp);
}

TEST(BlockDraw, RepaintImagesReachesTheControlsOnlyOfABlockThatHasPictureSlots) {
    TTestHost host;
    TDrawFixture f;
    // Added after the diagram handed out its look: no slots yet.
    TAlgoBlock* bare = f.diagram.AddChild(f.item.get(), true);
    ASSERT_EQ(bare->GetHeadSlot(), nullptr);
    bare->RepaintImages();
    f.block->RepaintImages();
    EXPECT_EQ(host.Repainted, std::vector<TAlgoBlock*>{f.block});
}

TEST(BlockDraw, EdgePinsAnchorAlikeAtEveryZoom) {
    auto item = MakeItem(kAdderText);
    std::vector<std::pair<int32_t, int32_t>> starts, ends;
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        TAlgoBlock diagram(nullptr, nullptr, false);
        auto own = MakeItem("PARAMETER = IN{ IO = INPUT; } PARAMETER = OUT{ IO = OUTPUT; }");
        // Parameters added to the diagram itself are its edge pins; the lines run from them to the
        // child and back.
        TPars* in = diagram.AddPar(own->GetFirstFuncPar(), 0);
        TPars* out = diagram.AddPar(own->GetFirstFuncPar()->GetNext(), 0);
        TAlgoBlock* child = diagram.AddChild(item.get(), true);
        child->SetX(400);
        child->SetY(300);
        auto* feed = new TLine(ssHorizontal);
        feed->GetSections()->SetPoints(100, 300, 350, 300);
        // A line is held by the parameter it ends at, with its source as Owner1. This one runs
        // from the diagram's input into the child; the other is held by the diagram's output and
        // comes from the child's third parameter.
        child->GetPars()->SetLine(feed);
        feed->SetOwner1(in);
        auto* result = new TLine(ssHorizontal);
        result->GetSections()->SetPoints(450, 320, 900, 320);
        out->SetLine(result);
        result->SetOwner1(ChainItemAt(child->GetPars(), 2));

        TRecordingCanvas canvas;
        TExtImage surface(&canvas);
        surface.SetControlSize(2970, 2100);
        surface.SetViewSize(6000, 6000);
        surface.Zoom(zoom);
        diagram.AnchorInputLines(surface);
        diagram.AnchorOutputLines(surface);
        // Anchoring replaces the rough end points set above. What is stored must be in diagram
        // units: were it in pixels, the three zooms would give three different points.
        starts.emplace_back(feed->GetX0(), feed->GetY0());
        ends.emplace_back(result->GetX1(), result->GetY1());
        int32_t xFrom, xTo, y;
        surface.GetFramePinPos(false, TExtImage::PinFraction(0, 1), xFrom, xTo, y);
        EXPECT_EQ(starts.back(), std::make_pair(xTo, y));
        diagram.DrawEdgePins(surface, 0);
        bool labelled = false;
        for (const TCanvasOp& op : canvas.Ops()) labelled = labelled || op.Text == "IN";
        EXPECT_TRUE(labelled);
    }
    EXPECT_EQ(starts[0], starts[1]);
    EXPECT_EQ(starts[1], starts[2]);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[1], ends[2]);
}

TEST(BlockDraw, DeselectAllTakesLinesToo) {
    TDrawFixture f;
    TPars* out = f.diagram.AddPar(MakeItem("PARAMETER = O{ IO = OUTPUT; }")->GetFirstFuncPar(), 0);
    auto* edge = new TLine(ssHorizontal);
    // One line hangs on the diagram's own pin and one on a child's, as DeselectAll must visit both
    // places.
    out->SetLine(edge);
    edge->SetSelected(true);
    auto* in = new TLine(ssHorizontal);
    f.block->GetPars()->SetLine(in);
    in->SetSelected(true);
    f.block->SetSelected(true);
    // The marks are cleared first, so a mark seen afterwards comes from DeselectAll.
    f.block->ClearRedrawMark();
    f.diagram.ClearRedrawMark();
    f.diagram.DeselectAll();
    EXPECT_FALSE(f.block->IsSelected());
    EXPECT_FALSE(edge->GetSelected());
    EXPECT_FALSE(in->GetSelected());
    EXPECT_TRUE(f.block->GetRedrawMark());
    EXPECT_TRUE(f.diagram.GetRedrawMark());
}

}  // namespace
