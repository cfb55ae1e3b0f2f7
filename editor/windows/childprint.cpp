// A diagram window's printing and simulation start.
#include <QScrollArea>
#include <QScrollBar>

#include "drawing/dispmatrix.h"
#include "editor/compile/compiledriver.h"
#include "editor/windows/childwin.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/mainform.h"
#include "editor/windows/printreport.h"
#include "editor/windows/shellcommands.h"
#include "editor/windows/textregionview.h"
#include "model/algoblock.h"
#include "model/userask.h"
#include "qtcanvas/qtcanvas.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

QImage TMDIChild::PaintDiagramBitmap() {
    // The whole page is painted from its top left corner, so the control offsets read below must
    // be those of an unscrolled window. ScrollMoved is called directly because a scroll bar
    // already at 0 signals no change.
    FScroll->horizontalScrollBar()->setValue(0);
    FScroll->verticalScrollBar()->setValue(0);
    ScrollMoved();
    QImage bitmap(Image->width(), Image->height(), QImage::Format_RGB32);
    // An empty page gives a null image, which cannot be painted on.
    if (bitmap.isNull() || !EBlock) return bitmap;
    bitmap.fill(Qt::white);
    TQtCanvas canvas(bitmap);
    TExtImage surface(&canvas, bitmap.width(), bitmap.height());
    // The scale is a percentage: 150 becomes a factor of 1.5.
    surface.MultiplyScale(static_cast<float>(GetScale()) / 100.0f);
    const int32_t left = EImage->GetControlLeft();
    const int32_t top = EImage->GetControlTop();
    EBlock->PaintToBitmap(canvas, left, top);
    FTextRegions->PaintToBitmap(bitmap, left, top);
    EBlock->MarkChildrenForRedraw();
    DrawDiagramOn(surface);
    TDispersedMatrix grid(&canvas, GetScale());
    // The lines are collected in a grid of their own and painted in one go. The grid is local, so
    // the block must let go of it before the return.
    EBlock->RegisterLinesForPrint(&grid);
    grid.Paint(false);
    EBlock->RegisterLinesForPrint(nullptr);
    return bitmap;
}

void TMDIChild::PrintDiagram() {
    std::string error;
    QImage bitmap = PaintDiagramBitmap();
    // The user's own folder that builds use as well: nobody else can read
    // the picture or put a link in its place.
    const std::string folder = BuildRootPath();
    // Printing is tried only once the folder is ready; whichever step fails leaves its reason in
    // error.
    if (!PrepareBuildRoot(folder, &error) || !PrintBitmap(bitmap, folder, error))
        UserAsk().MessageBox(I18N.Translate("Cannot print") + "\n" + ShownPath(error),
                             TMsgDlgType::mtError, mbOK);
}

void TMDIChild::StartSimulator(const std::string& programFolder) {
    // Without a block, an error report form or a main form nothing starts, and no message appears.
    if (!EBlock || !ErrorRepForm || !MainForm) return;
    StartSimulation(*EBlock, programFolder, MainForm->GetSimuResourceLocation(), *ErrorRepForm);
}
