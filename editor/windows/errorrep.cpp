/*
 * Shows a message list as rows and leads the user from the checks to the compile. Messages enter
 * through AddMessage or the list handed out by GetMessages and come back as listener calls,
 * MessageAdded and MessagesCleared, which keep row n of ErrorList in step with line n of
 * FMessages. A run goes Clear, then messages, then UpdateButtons, which opens Continue when the
 * list allows it. ContinueButClick compiles and puts Done in the place of Continue and Exit, and
 * the next Clear sets the buttons back.
 */
#include "editor/windows/errorrep.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/windows/debuginfoform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

TErrorRepForm* ErrorRepForm = nullptr;

namespace {

QPushButton* NewButton(const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

TErrorRepForm::TErrorRepForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("ErrorRepForm");
    setWindowTitle("Messages");
    ErrorList = new QTreeWidget;
    ErrorList->setObjectName("ErrorList");
    ErrorList->setColumnCount(1);
    ErrorList->setHeaderLabels({"Messages"});
    ErrorList->setRootIsDecorated(false);
    // A size of its own, so that a line's height can leave room for it.
    const int icon = ErrorList->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ErrorList);
    ErrorList->setIconSize(QSize(icon, icon));
    ErrorList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A line longer than the window wraps, so that every line reads whole
    // at any width.
    ErrorList->header()->setStretchLastSection(true);
    ErrorList->setWordWrap(true);
    ErrorList->setTextElideMode(Qt::ElideNone);
    ErrorList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view sizes its rows for one line of text; each row is given the
    // height of its text wrapped to the list's width, again at every resize.
    connect(ErrorList->header(), &QHeaderView::sectionResized, this, [this] {
        for (int row = 0; row < ErrorList->topLevelItemCount(); ++row)
            FitLineHeight(ErrorList->topLevelItem(row));
    });
    ErrorList->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    SaveItem = PopupMenu1->addAction("Save Messages...");
    SaveItem->setObjectName("SaveItem");
    connect(ErrorList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { PopupMenu1->popup(ErrorList->viewport()->mapToGlobal(point)); });
    connect(SaveItem, &QAction::triggered, this, &TErrorRepForm::SaveItemClick);
    connect(ErrorList, &QTreeWidget::itemDoubleClicked, this, &TErrorRepForm::ErrorListDblClick);

    ContinueBut = NewButton("ContinueBut", "Continue");
    ExitBut = NewButton("ExitBut", "Exit");
    DoneBut = NewButton("DoneBut", "&Done");
    DetailsBut = NewButton("DetailsBut", "Details...");
    // Hidden outright before it has a parent, so showing the window later does not bring it up
    // with the other buttons.
    DoneBut->hide();
    connect(ContinueBut, &QPushButton::clicked, this, &TErrorRepForm::ContinueButClick);
    connect(ExitBut, &QPushButton::clicked, this, &TErrorRepForm::ExitButClick);
    connect(DoneBut, &QPushButton::clicked, this, &TErrorRepForm::DoneButClick);
    connect(DetailsBut, &QPushButton::clicked, this, &TErrorRepForm::DetailsButClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DetailsBut);
    buttons->addStretch();
    buttons->addWidget(ContinueBut);
    // Done takes Exit's place once a compile has run.
    buttons->addWidget(ExitBut);
    buttons->addWidget(DoneBut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ErrorList);
    layout->addLayout(buttons);
    resize(560, 300);
    // Set once the list widget exists, since a message arriving from now on goes straight into
    // ErrorList.
    FMessages.SetListener(this);
    if (!ErrorRepForm) ErrorRepForm = this;
}

TErrorRepForm::~TErrorRepForm() {
    FMessages.SetListener(nullptr);
    if (ErrorRepForm == this) ErrorRepForm = nullptr;
}

// Comes before a new run's messages. Continue and Exit stay disabled until UpdateButtons, so that
// a compile is not started from here while the checks still add lines.
void TErrorRepForm::Clear() {
    FMessages.Clear();
    ContinueBut->setEnabled(false);
    ExitBut->setEnabled(false);
    ContinueBut->show();
    ExitBut->show();
    DoneBut->hide();
    DetailsBut->hide();
}

void TErrorRepForm::AddMessage(TSeverity kind, std::string_view text, TOneDirect* object) {
    FMessages.AddMessage(kind, text, object);
}

void TErrorRepForm::MessagesCleared() { ErrorList->clear(); }

void TErrorRepForm::MessageAdded(const TMessageLine& line, int32_t) {
    auto* item = new QTreeWidgetItem(ErrorList, {FromCodePage(line.Text)});
    // The icons of the three kinds; another kind has none.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning,
                                            QStyle::SP_MessageBoxCritical,
                                            QStyle::SP_MessageBoxInformation};
    if (line.Kind >= 0 && line.Kind < 3) item->setIcon(0, style()->standardIcon(icons[line.Kind]));
    FitLineHeight(item);
    ErrorList->scrollToItem(item);
}

void TErrorRepForm::FitLineHeight(QTreeWidgetItem* item) {
    // The icon, the spaces around it and the frame take the rest of the row.
    const int width = ErrorList->header()->sectionSize(0) - ErrorList->iconSize().width() - 14;
    // A column narrower than the icon and the margins has no room to wrap in; the row keeps the
    // height it had.
    if (width <= 0) return;
    const QFontMetrics metrics = ErrorList->fontMetrics();
    // The rectangle is far higher than a message needs, so the width alone decides the wrapping.
    // With a column of 540 and an icon of 16 the text gets 540 - 16 - 14 = 510 pixels; two lines
    // of 15 make a row of 30 + 4 = 34, while a single line of 15 is raised to the icon's 16 and
    // makes 20.
    const int height =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, item->text(0)).height();
    item->setSizeHint(0, QSize(width, std::max(height, ErrorList->iconSize().height()) + 4));
}

void TErrorRepForm::UpdateButtons() {
    ExitBut->setEnabled(true);
    ContinueBut->setEnabled(FMessages.CanContinue());
}

void TErrorRepForm::ForgetObjectsOf(const TAlgoBlock& block) {
    // Walks from a line's object up through its owners, so an object at any depth below the block
    // is caught like the block itself; a line without an object gives false at once. The owner
    // links must still be whole, so call this before the block is taken apart.
    FMessages.ForgetObjects([&block](const TOneDirect* object) {
        for (; object; object = object->GetOwner())
            if (object == &block) return true;
        return false;
    });
}

void TErrorRepForm::ContinueButClick() {
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A compile that fails with an exception leaves no waiting cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Cleared before the compile, so that the flag read at the end tells of this compile and
        // not of an earlier one.
        FMessages.ClearDetailsPresent();
        if (MainForm) MainForm->Compile();
    }
    // Reached when Compile returns; an exception skips this and leaves Continue and Exit in place.
    ContinueBut->hide();
    ExitBut->hide();
    DoneBut->show();
    DetailsBut->setVisible(FMessages.GetDetailsPresent());
}

void TErrorRepForm::DetailsButClick() {
    if (DebugInfo) DebugInfo->ShowText(FMessages.GetDetails());
}

void TErrorRepForm::ErrorListDblClick() {
    // Rows and lines share an index. Without a current item it is -1, and it is checked against
    // the list before a line is read.
    int index = ErrorList->indexOfTopLevelItem(ErrorList->currentItem());
    if (index < 0 || size_t(index) >= FMessages.GetLines().size()) return;
    TOneDirect* object = FMessages.GetLines()[size_t(index)].Object;
    if (object && MainForm) MainForm->ShowFoundBlock(object);
}

void TErrorRepForm::SaveItemClick() {
    TFileDialogArgs args;
    args.DefaultExt = "txt";
    args.Filter = I18N.Translate("Text Files") + "|*.txt";
    args.OverwritePrompt = true;
    std::string fileName;
    if (!UserAsk().SaveFileName(args, &fileName)) return;
    std::string error;
    if (!FMessages.SaveToFile(fileName, &error))
        UserAsk().MessageBox(
            I18N.Translate("The messages could not be saved") + "\n" + ShownPath(error),
            TMsgDlgType::mtError, mbOK);
}

void TErrorRepForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Run at each showing, so the captions follow the language in use by then; the constructor's texts
// stand until the first one.
void TErrorRepForm::FormShow() {
    setWindowTitle(Tr("Messages"));
    ErrorList->setHeaderLabels({Tr("Messages")});
    SaveItem->setText(Tr("Save Messages..."));
    ContinueBut->setText(Tr("Continue"));
    ExitBut->setText(Tr("Exit"));
    DoneBut->setText(Tr("Done"));
    DetailsBut->setText(Tr("Details..."));
}

// Exit and Done both call close(), so they pass here like the title bar's button, and the export
// file is deleted whichever of them closes the window.
void TErrorRepForm::closeEvent(QCloseEvent* event) {
    if (MainForm) MainForm->DeleteExportFile();
    QWidget::closeEvent(event);
}
