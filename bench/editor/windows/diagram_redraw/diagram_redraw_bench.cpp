// Redraws a diagram of 500 blocks and 2,000 lines of 20 sections in the
// diagram window, offscreen, as its deferred redraw does after an expose
// (lines brought to their pins, every block drawn with its pins and
// captions, the link grid painted), and in the same run draws the same
// strokes and texts with a plain QPainter loop into a bitmap of the same
// size: the floor the window's drawing can approach. Prints both and the
// ratio.
//
// diagram_redraw_bench [benchmark options]
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drawing/dispmatrix.h"
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "editor/windows/childwin.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/pars.h"
#include "qtcanvas/qtcanvas.h"

namespace {

constexpr int kBlocks = 500;
constexpr int kColumns = 25;
constexpr int kSections = 20;

TPars* Visible(TAlgoBlock* block, TIODirection direction, int index) {
    for (TPars* par = block->GetPars(); par; par = ChainNext(par))
        if (par->GetIOType() == direction && index-- == 0) return par;
    return nullptr;
}

// Blocks of four inputs and one output on a grid 300 units apart; each
// input takes a line of 20 sections from the output of the block before
// it, a staircase of 10-unit steps ending in a run to the pin.
struct TDiagram {
    TDiagram() {
        Item = std::make_unique<TLibFunction>();
        Item->LoadFromText(
            "CAPTION = \"Gate\"; FUNCTION = \"GATE\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = A{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = C{ IO = INPUT; TYPE = INT; }\n"
            "PARAMETER = D{ IO = INPUT; TYPE = TIME; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = BOOL; }\n");
        Block = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
        Block->SetLevel(blDevice);
        std::vector<TAlgoBlock*> children;
        for (int i = 0; i < kBlocks; ++i) {
            TAlgoBlock* child = Block->AddChild(Item.get(), true);
            child->SetX(250 + (i % kColumns) * 300);
            child->SetY(100 + (i / kColumns) * 300);
            child->SetCaption("G" + std::to_string(i));
            child->FitHeightToPins();
            children.push_back(child);
        }
        for (int i = 0; i < kBlocks; ++i)
            for (int pin = 0; pin < 4; ++pin) {
                TAlgoBlock* target = children[size_t(i)];
                TAlgoBlock* source = children[size_t((i + kBlocks - 1) % kBlocks)];
                TUnitPoint end = target->GetPinPosition(pin, 0);
                auto* line = new TLine(0);
                int32_t x = end.X - 10 * (kSections / 2), y = end.Y - 10 * (kSections / 2 - 1);
                // Horizontal and vertical steps alternately, up to the pin.
                TLineSection* section = line->GetSections();
                for (int s = 0; s < kSections; ++s) {
                    if (s > 0) section = line->AddSection(true);
                    int32_t nx = s % 2 == 0 ? x + 10 : x, ny = s % 2 == 0 ? y : y + 10;
                    section->SetPoints(x, y, nx, ny);
                    x = nx, y = ny;
                }
                TPars* holder = Visible(target, ioInput, pin);
                line->SetType(holder->GetType());
                holder->SetLine(line);
                line->SetOwner1(Visible(source, ioOutput, 0));
                (void)end;
            }
        int32_t width = 250 + kColumns * 300, height = 100 + (kBlocks / kColumns) * 300;
        Block->SetWorkspWidth(width * 254 / 960);
        Block->SetWorkspHeight(height * 254 / 960);
    }
    std::unique_ptr<TLibFunction> Item;
    std::unique_ptr<TAlgoBlock> Block;
};

TDiagram* diagram = nullptr;
TMDIChild* window = nullptr;

void BM_WindowRedraw(benchmark::State& state) {
    for (auto _ : state) {
        window->Timer1Timer();
        benchmark::DoNotOptimize(window->Image->GetBitmap().constBits());
    }
    state.counters["strokes"] = double(window->GetGrid()->GetNodeCount());
}

// The same picture without the model: each grid stroke, each pin stub and
// each caption straight from prepared lists.
struct TPlainStroke {
    QPoint From, To;
    QColor Colour;
};
struct TPlainText {
    QRect Box;
    QString Text;
    bool Caption;
};
std::vector<TPlainStroke> strokes;
std::vector<TPlainText> texts;
// Made and touched once, as the window's bitmap is: a fresh bitmap of this
// size would cost its page faults in every run.
QImage plainBitmap;

void PreparePlain() {
    // One stroke per point and direction, however many lines share it.
    for (const auto& [y, row] : window->GetGrid()->Rows())
        for (const auto& [x, point] : row.Points())
            for (int32_t direction : {int32_t(ndRight), int32_t(ndDown)}) {
                if (point.Nodes(direction).empty()) continue;
                QPoint from(x, y);
                QPoint to = direction == ndRight ? from + QPoint(10, 0) : from + QPoint(0, 10);
                strokes.push_back({from, to, ToQColor(point.StubColour(direction))});
            }
    for (TAlgoBlock* child = diagram->Block->GetItems(); child; child = ChainNext(child)) {
        for (int side = 0; side < 2; ++side)
            for (int pin = 0; pin < (side ? 1 : 4); ++pin) {
                TUnitPoint at = child->GetPinPosition(pin, side);
                strokes.push_back({QPoint(at.X, at.Y), QPoint(at.X + 10, at.Y), Qt::darkGreen});
                TUnitRect box = child->GetPinCaptionBox(pin, side);
                texts.push_back({QRect(box.Left, box.Top, box.Right - box.Left,
                                       box.Bottom - box.Top),
                                 QString(QChar('A' + (side ? 16 : pin))), false});
            }
        TUnitRect head = child->GetHeadRect();
        texts.push_back({QRect(head.Left, head.Top, head.Right - head.Left, 30),
                         QString::fromStdString(child->GetCaption()), true});
    }
}

void BM_PlainPainter(benchmark::State& state) {
    QImage& bitmap = plainBitmap;
    QFont caption("Verdana"), pin("Verdana");
    caption.setPixelSize(13), caption.setBold(true);
    pin.setPixelSize(10);
    for (auto _ : state) {
        QPainter painter(&bitmap);
        QPen pen;
        pen.setWidth(2);
        QColor colour;
        for (const TPlainStroke& stroke : strokes) {
            if (stroke.Colour != colour) {
                colour = stroke.Colour;
                pen.setColor(colour);
                painter.setPen(pen);
            }
            painter.drawLine(stroke.From, stroke.To);
        }
        // Texts of one font together: the loop pays for no font changes.
        painter.setPen(Qt::black);
        for (bool captions : {false, true}) {
            painter.setFont(captions ? caption : pin);
            int ascent = painter.fontMetrics().ascent();
            for (const TPlainText& text : texts)
                if (text.Caption == captions)
                    painter.drawText(text.Box.left(), text.Box.top() + ascent, text.Text);
        }
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}

BENCHMARK(BM_WindowRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PlainPainter)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeInterleaved(argc, argv)) return 1;
    TDiagram made;
    diagram = &made;
    auto* shown = new TMDIChild();
    window = shown;
    window->SetBlock(made.Block.get());
    // The whole page in sight, so that nothing is left out as hidden.
    window->resize(window->Image->width() + 40, window->Image->height() + 40);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1Timer();
    PreparePlain();
    plainBitmap = QImage(window->Image->GetBitmap().size(), QImage::Format_RGB32);
    plainBitmap.fill(Qt::white);

    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double redraw = reporter.Best("BM_WindowRedraw");
    double plain = reporter.Best("BM_PlainPainter");
    std::printf("redrawing %d blocks and %d lines of %d sections: window %.2f ms, plain QPainter "
                "loop %.2f ms (%zu strokes, %zu texts), ratio window/plain %.2f\n",
                kBlocks, kBlocks * 4, kSections, redraw, plain, strokes.size(), texts.size(),
                plain > 0 ? redraw / plain : 0.0);
    window->SetBlock(nullptr);
    delete shown;
    return redraw > 0 && plain > 0 ? 0 : 1;
}
