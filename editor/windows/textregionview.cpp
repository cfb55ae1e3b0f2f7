#include "editor/windows/textregionview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include "drawing/image.h"
#include "editor/windows/childwin.h"
#include "editor/windows/eventimage.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/userask.h"
#include "qtcanvas/qtcanvas.h"

namespace {

// A stored system colour (high byte 0xFF, the low byte its index) is the
// palette's colour of the same role; the record keeps the stored value.
QColor RegionColour(int32_t stored) {
    if ((uint32_t(stored) >> 24) != 0xFF) return ToQColor(TColor(stored) & 0xFFFFFF);
    using R = QPalette::ColorRole;
    static const R roles[] = {
        R::Button,          R::Window,    R::Highlight,       R::Window,     R::Window,
        R::Base,            R::WindowText, R::WindowText,     R::WindowText, R::HighlightedText,
        R::Button,          R::Button,    R::Dark,            R::Highlight,  R::HighlightedText,
        R::Button,          R::Mid,       R::PlaceholderText, R::ButtonText, R::WindowText,
        R::Light,           R::Shadow,    R::Midlight,        R::ToolTipText, R::ToolTipBase};
    uint32_t index = uint32_t(stored) & 0xFF;
    return QGuiApplication::palette().color(index < std::size(roles) ? roles[index]
                                                                      : R::WindowText);
}

QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n')); }

// As many characters as a record keeps.
constexpr qsizetype kMaxText = 255;

}  // namespace

// The memo tells when the user leaves it, and opens its own menu. It
// refuses a key or a paste that would take the text past what a record
// holds, leaving text and caret as they were.
class TRegionMemo final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> OnExit;
    std::function<void()> OnMenu;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString typed = event->text();
        bool inserts = !typed.isEmpty() && !(event->modifiers() & Qt::ControlModifier) &&
                       std::all_of(typed.begin(), typed.end(), [](QChar c) {
                           return c.isPrint() || c == QLatin1Char('\r') || c == QLatin1Char('\t');
                       });
        if (inserts && !Fits(typed.size())) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (source && source->hasText() && !Fits(source->text().size())) return;
        QPlainTextEdit::insertFromMimeData(source);
    }
    // Whether count characters typed over the selection keep the text in
    // its limit.
    bool Fits(qsizetype count) const {
        return toPlainText().size() - textCursor().selectedText().size() + count <= kMaxText;
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        // A menu or a dialog over the memo (its own menu, the font dialog)
        // does not end the editing; the focus comes back to it.
        if (event->reason() == Qt::PopupFocusReason ||
            event->reason() == Qt::ActiveWindowFocusReason)
            return;
        if (OnExit && !isHidden()) OnExit();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        if (OnMenu) OnMenu();
    }
};

// Picture and memo lie on the window's view of the page, not on the page:
// a region that reaches past the page's edge shows as far as the window
// does, as the page's own controls would cut it at the page's edge.
TTextRegionView::TTextRegionView(TMDIChild& window)
    : FWindow(window),
      FPicture(new TEventImage(window.GetScrollArea()->viewport())),
      FEditor(new TRegionMemo(window.GetScrollArea()->viewport())) {
    FEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEditor->hide();
    ApplyFont(FComment.BaseSize);
    QObject::connect(FEditor, &QPlainTextEdit::textChanged, FEditor, [this] {
        // The memo refuses what would not fit; a text set from outside is
        // cut to what a record keeps.
        QString text = FEditor->toPlainText();
        if (text.size() > kMaxText) {
            FEditor->setPlainText(text.left(kMaxText));
            FEditor->moveCursor(QTextCursor::End);
            return;
        }
        FComment.Text = ToCodePage(text);
        // The record follows the typing, so that whatever ends it (a zoom,
        // a save, another window) finds the text stored.
        if (IsEditing()) FComment.StoreToRecord();
        Grow();
    });
    // Leaving the memo shows the picture again and stores the region.
    static_cast<TRegionMemo*>(FEditor)->OnExit = [this] { Render(true); };

    FMemoMenu = new QMenu(FEditor);
    QObject::connect(FMemoMenu, &QMenu::aboutToShow, FMemoMenu, [this] { TranslateMemoMenu(); });
    FFontItem = FMemoMenu->addAction(QString());
    QObject::connect(FFontItem, &QAction::triggered, FMemoMenu, [this] { FontItemClick(); });
    FMemoMenu->addSeparator();
    FMemoDeleteItem = FMemoMenu->addAction(QString());
    // Shown beside the item; the key itself is the memo's, which deletes the
    // selection as the item does.
    FMemoDeleteItem->setShortcut(QKeySequence(Qt::Key_Delete));
    FMemoDeleteItem->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(FMemoDeleteItem, &QAction::triggered, FMemoMenu,
                     [this] { FEditor->textCursor().removeSelectedText(); });
    static_cast<TRegionMemo*>(FEditor)->OnMenu = [this] { FWindow.PopupMenu(FMemoMenu); };

    FPictureMenu = new QMenu(FPicture);
    QObject::connect(FPictureMenu, &QMenu::aboutToShow, FPictureMenu,
                     [this] { TranslateImageMenu(); });
    FPictureDeleteItem = FPictureMenu->addAction(QString());
    QObject::connect(FPictureDeleteItem, &QAction::triggered, FPictureMenu,
                     [this] { FWindow.GetTextRegions().Delete(this); });
    FPicture->OnPopup = [this](TEventImage&) { FWindow.PopupMenu(FPictureMenu); };
    FPicture->OnMsDown = [this](TEventImage&, Qt::MouseButton button, Qt::KeyboardModifiers,
                                bool doubleClick, int x, int y) {
        if (doubleClick && button == Qt::LeftButton) {
            BeginEdit();
            return;
        }
        FWindow.TextRegionMouseDown(*this, button, x, y);
    };
    FPicture->OnDrOver = [this](TEventImage&, QObject* source, int x, int y, TDragState state,
                                bool& accept) {
        FWindow.ImageDragOver(source, x - FWindow.Image->x(), y - FWindow.Image->y(), state,
                              accept);
    };
    FPicture->OnDrDrop = [this](TEventImage&, QObject* source, int x, int y) {
        FWindow.ImageDragDrop(source, x - FWindow.Image->x(), y - FWindow.Image->y());
    };
}

TTextRegionView::~TTextRegionView() {
    delete FEditor;
    delete FPicture;
}

bool TTextRegionView::IsEditing() const { return !FEditor->isHidden(); }

void TTextRegionView::ApplyFont(int32_t size) {
    QFont font(FromCodePage(FComment.FontName));
    font.setPixelSize(std::max(1, size * FWindow.GetPixelsPerInch() / 72));
    font.setBold(FComment.FontBold);
    font.setItalic(FComment.FontItalic);
    font.setUnderline(FComment.FontUnderline);
    font.setStrikeOut(FComment.FontStrikeOut);
    FEditor->setFont(font);
    QPalette palette = FEditor->palette();
    palette.setColor(QPalette::Text, RegionColour(FComment.FontColour));
    FEditor->setPalette(palette);
}

int32_t TTextRegionView::TextWidth() const {
    QFontMetrics metrics(FEditor->font());
    int32_t width = 30;
    for (const QString& line : Lines(FEditor->toPlainText()))
        width = std::max(width, int32_t(metrics.horizontalAdvance(line + QLatin1Char('W'))));
    return width;
}

int32_t TTextRegionView::TextHeight(int32_t extra) const {
    QFontMetrics metrics(FEditor->font());
    int32_t lines = int32_t(Lines(FEditor->toPlainText()).size());
    return std::max(30, int32_t(metrics.height()) * (lines + extra));
}

void TTextRegionView::SetLeft(int32_t left) {
    FComment.SetLeft(left);
    Place();
}

void TTextRegionView::SetTop(int32_t top) {
    FComment.SetTop(top);
    Place();
}

void TTextRegionView::SetScale(int32_t scale) {
    FComment.SetScale(scale);
    Place();
    Grow();
    FEditor->show();
}

void TTextRegionView::Place() {
    int32_t x = FComment.PlaceX(FWindow.Image->x()), y = FComment.PlaceY(FWindow.Image->y());
    FPicture->move(x, y);
    FEditor->move(x, y);
}

void TTextRegionView::LoadFromRecord(TRowComment* record) {
    FComment.LoadFromRecord(record);
    Place();
    FEditor->blockSignals(true);
    FEditor->setPlainText(FromCodePage(FComment.Text));
    FEditor->blockSignals(false);
    FEditor->show();
    Render(false);
}

void TTextRegionView::BeginEdit() {
    ApplyFont(FComment.BaseSize);
    FEditor->resize(TextWidth(), TextHeight(2));
    FEditor->setFrameShape(QFrame::Box);
    FPicture->hide();
    FEditor->show();
    FEditor->raise();
    FEditor->setFocus();
}

void TTextRegionView::Grow() {
    int32_t width = std::max(FEditor->width(), TextWidth());
    int32_t height = std::max(FEditor->height(), TextHeight(2));
    FEditor->resize(width, height);
}

void TTextRegionView::Render(bool store) {
    if (!FEditor->isHidden()) {
        ApplyFont(FComment.GetRenderedFontSize());
        QString text = FromCodePage(FComment.TakeShownText());
        if (FEditor->toPlainText() != text) {
            FEditor->blockSignals(true);
            FEditor->setPlainText(text);
            FEditor->blockSignals(false);
        }
        QFontMetrics metrics(FEditor->font());
        int32_t width = 30, lines = 0;
        for (const QString& line : Lines(text)) {
            width = std::max(width, int32_t(metrics.horizontalAdvance(line + QLatin1Char('W'))));
            ++lines;
        }
        int32_t height = std::max(30, int32_t(metrics.height()) * lines);
        FEditor->resize(width, height);
        FBitmap = QImage(width, height, QImage::Format_RGB32);
        FBitmap.fill(Qt::white);
        QPainter painter(&FBitmap);
        painter.setFont(FEditor->font());
        painter.setPen(RegionColour(FComment.FontColour));
        int32_t y = 0;
        for (const QString& line : Lines(text)) {
            painter.drawText(2, y + metrics.ascent(), line);
            y += metrics.height();
        }
        painter.end();
        FPicture->resize(width, height);
        FPicture->SetImage(FBitmap);
        FEditor->setFrameShape(QFrame::NoFrame);
        FEditor->hide();
        // Keys pressed after the typing ended go to the diagram, not into
        // the hidden memo.
        if (FEditor->hasFocus()) FWindow.Image->setFocus();
        FPicture->show();
    }
    FPicture->raise();
    FPicture->update();
    if (store) FComment.StoreToRecord();
}

void TTextRegionView::PaintToBitmap(QImage& target, int32_t ox, int32_t oy) const {
    if (FBitmap.isNull()) return;
    QPainter painter(&target);
    painter.drawImage(FPicture->x() - FWindow.Image->x() - ox,
                      FPicture->y() - FWindow.Image->y() - oy, FBitmap);
}

void TTextRegionView::TranslateMemoMenu() {
    FFontItem->setText(Tr("Font..."));
    FMemoDeleteItem->setText(Tr("Delete"));
}

void TTextRegionView::TranslateImageMenu() { FPictureDeleteItem->setText(Tr("Delete")); }

void TTextRegionView::FontItemClick() {
    TFontChoice font{FComment.FontName,      FComment.BaseSize,      FComment.FontBold,
                     FComment.FontItalic,    FComment.FontStrikeOut, FComment.FontUnderline,
                     FComment.FontColour};
    if (!UserAsk().ChooseFont(&font)) return;
    FComment.FontName = font.Name;
    FComment.BaseSize = std::max(1, font.Size);
    FComment.FontBold = font.Bold;
    FComment.FontItalic = font.Italic;
    FComment.FontStrikeOut = font.StrikeOut;
    FComment.FontUnderline = font.Underline;
    FComment.FontColour = font.Colour;
    ApplyFont(FComment.BaseSize);
    Grow();
}

TTextRegionView* TTextRegionViews::MakeView() {
    FViews.push_back(std::make_unique<TTextRegionView>(FWindow));
    return FViews.back().get();
}

TTextRegionView* TTextRegionViews::Add(TAlgoBlock& block, int32_t left, int32_t top,
                                       int32_t scale) {
    if (FBlock != &block) Create(block, scale);
    auto* record = new TRowComment;
    block.GetTextRegions().Add(record, &TRowComment::Free);
    TTextRegionView* view = MakeView();
    // Bound first, so that place and scale are stored as they are set.
    view->Comment().SetRecord(record);
    view->SetLeft(left);
    view->SetTop(top);
    view->SetScale(scale);
    view->Comment().StoreToRecord();
    view->BeginEdit();
    return view;
}

void TTextRegionViews::Create(TAlgoBlock& block, int32_t scale) {
    Free();
    FBlock = &block;
    const TPtrList& records = block.GetTextRegions();
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        TTextRegionView* view = MakeView();
        view->Comment().SetScale(scale);
        view->LoadFromRecord(static_cast<TRowComment*>(records.GetItem(i)));
    }
}

void TTextRegionViews::Free() {
    FViews.clear();
    FBlock = nullptr;
}

void TTextRegionViews::Render() {
    for (auto& view : FViews) view->Render(false);
}

void TTextRegionViews::Place() {
    for (auto& view : FViews) view->Place();
}

void TTextRegionViews::SetScale(int32_t scale) {
    for (auto& view : FViews)
        if (view->Comment().GetScale() != scale) {
            // A zoom ends the typing: the region is stored as it is drawn.
            bool editing = view->IsEditing();
            view->SetScale(scale);
            view->Render(editing);
        }
}

bool TTextRegionViews::IsTextRegionImage(const QObject* control) const {
    return ViewOf(control) != nullptr;
}

TTextRegionView* TTextRegionViews::ViewOf(const QObject* picture) const {
    if (!picture) return nullptr;
    for (const auto& view : FViews)
        if (view->GetPicture() == picture) return view.get();
    return nullptr;
}

void TTextRegionViews::Delete(TTextRegionView* view) {
    auto at = std::find_if(FViews.begin(), FViews.end(),
                           [view](const auto& held) { return held.get() == view; });
    if (at == FViews.end()) return;
    std::unique_ptr<TTextRegionView> gone = std::move(*at);
    FViews.erase(at);
    TRowComment* record = gone->Comment().GetRecord();
    gone->Comment().SetRecord(nullptr);
    if (FBlock && record) FBlock->GetTextRegions().Remove(record);
    // The menu that asked is still on the stack: the controls go after it.
    gone->GetPicture()->hide();
    gone->GetEditor()->hide();
    FDoomed.push_back(std::move(gone));
    QTimer::singleShot(0, &FWindow, [this] { FDoomed.clear(); });
}

void TTextRegionViews::PaintToBitmap(QImage& target, int32_t ox, int32_t oy) const {
    for (const auto& view : FViews) view->PaintToBitmap(target, ox, oy);
}
