/*
 * Builds the editor's main window and carries it from its first show to its close. The constructor
 * makes one set of actions, which the menus, pop-ups and tool bar share, then the tree panel and
 * the MDI workspace beside it. The first show reads languages, settings and the MAIN description,
 * after which a one-shot timer opens the file given on the command line. The window is also the
 * model's host, and it passes word of freed blocks and changed lists to the windows that may still
 * point at them. FClosing, FCompiling and FCloseAfterCompile decide between them whether a close
 * goes ahead, is refused or is put off.
 */
#include "editor/windows/mainform.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "editor/settings/httpconfig.h"
#include "editor/settings/languages.h"
#include "editor/settings/portability.h"
#include "editor/windows/aboutbox.h"
#include "editor/windows/blockpropsform.h"
#include "editor/windows/childgestures.h"
#include "editor/windows/childwin.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/debuginfoform.h"
#include "editor/windows/dirdialogform.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/findform.h"
#include "editor/windows/httpprops.h"
#include "editor/windows/ioconnectform.h"
#include "editor/windows/ioform.h"
#include "editor/windows/linknumberform.h"
#include "editor/windows/listspreview.h"
#include "editor/windows/lon.h"
#include "editor/windows/metas.h"
#include "editor/windows/movefolderform.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"
#include "editor/windows/report1.h"
#include "editor/windows/reportsettting.h"
#include "editor/windows/server.h"
#include "editor/windows/workspaceform.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

// The destructor resets this only when it still points at the window that is going away.
TMainForm* MainForm = nullptr;

namespace {

// A toolbar picture: the style's own where it has one, else a short sign.
QIcon ButtonIcon(QStyle* style, QStyle::StandardPixmap standard, const char* sign) {
    // A null sign selects the style's picture; with a sign the standard value is not looked at,
    // which is why the tool bar table can pass SP_CustomBase there.
    if (!sign) return style->standardIcon(standard);
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromLatin1(sign));
    return QIcon(pixmap);
}

// The owner deletes the action, so menus and tool bars merely refer to it. The text given here is
// a first English caption; SetCaptions puts the translated one over it for the actions in its
// table.
QAction* NewAction(QObject* owner, const char* name, const char* text,
                   const QKeySequence& shortcut = QKeySequence()) {
    auto* action = new QAction(QString::fromLatin1(text), owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

// The tree has no parent yet. NewPage puts it into a page's layout, and the page then owns it.
QTreeWidget* NewTree(const char* name) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setIndentation(19);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// The page has no parent either until it is added to the tab widget, which takes it over together
// with its tree.
QWidget* NewPage(const char* name, QTreeWidget* tree) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    return page;
}

// The hint is the English key. Its translation serves both the status bar and the tool tip, so the
// two cannot differ.
void SetHint(QAction* action, const char* hint) {
    QString text = Tr(hint);
    action->setStatusTip(text);
    action->setToolTip(text);
}

// Calls back each time the watched widget has been resized.
class TResizeWatch : public QObject {
  public:
    // The parent owns the watcher. Whatever the callback captures must live as long as that parent
    // does.
    TResizeWatch(QObject* parent, std::function<void()> resized)
        : QObject(parent), FResized(std::move(resized)) {}
    // Qt sends the resize event once the widget has its new size, so the callback can read the
    // geometry from the widget. Returning false lets the event go on to the widget itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) FResized();
        return false;
    }

  private:
    std::function<void()> FResized;
};

}  // namespace

// Starts at 1 to leave out the program's name. A path with spaces that arrived in pieces is put
// together again: the arguments "/p/My" and "plan.x" give "/p/My plan.x". Without arguments the
// result is empty.
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// Takes the quotes off a quoted path: "/p/a b" in quotes becomes /p/a b. The size must be over 2,
// so a bare pair of quotes comes back unchanged, as does text that does not start with a quote.
std::string StripCommandQuotes(const std::string& commandLine) {
    if (commandLine.size() > 2 && commandLine[0] == '"')
        return commandLine.substr(1, commandLine.size() - 2);
    return commandLine;
}

// The order of the calls matters: the menus and the tool bar place actions that must exist by
// then, and the steps after CreatePanels use the trees and the MDI area made there. Nothing is
// read from disk by the calls shown in FormShow until the window is first shown.
TMainForm::TMainForm(const TEditorFolders& folders, const std::string& commandLine,
                     QWidget* parent)
    : QMainWindow(parent), CommandStrOpt(commandLine), Folders(folders) {
    setObjectName("MainForm");
    setWindowTitle("TOVALIK");
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePanels();
    // Diagram windows take the mouse gestures; library items are dragged
    // from the library tree.
    TWindowGestures::Install();
    // LibTree has to exist here, so this stays below CreatePanels. The callback turns a tree node
    // into the library function it stands for.
    TWindowGestures::WatchLibraryTree(LibTree, [](const QTreeWidgetItem* node) -> const TLibFunction* {
        return NodeFunction(node);
    });
    ConnectProjectCommands();
    CreateLibraryBrowser();
    ConnectToolCommands();
    statusBar()->setObjectName("StatusBar");
    // FormShow starts this timer as its last step, so that the command line's file is opened from
    // the event loop, after the show event has been dealt with.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    resize(1024, 720);
    // From here on ModelHost() is this window, until the destructor takes it back.
    SetModelHost(this);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::MdiChildActivated);
    // Coming back to the program does not change the active subwindow, so the diagram in front is
    // activated from here and not from MdiChildActivated.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) ApplicationEvents1Activate();
            });
}

void CreateForms(TMainForm* main) {
    // Every form is made now, in the start-up's order: the dialogs kept for
    // the whole run and the windows of the main window. The lists that the
    // exports gather need no window in this program.
    WorkSpaceForm();
    DirDialogForm();
    IOConnectForm();
    LONForm();
    OpenDirForm();
    ServerForm();
    LinkNumForm();
    // The pointer is not kept here: main is the parent and deletes the form. The same holds for
    // the other forms made with new below.
    new TReportForm(main);
    HTTPForm();
    ReportQuivane();
    BlockPropsForm();
    new TErrorRepForm(main);
    if (!ExistingFindForm()) new TFindForm(main);
    // Lists() makes its window on first use, so one may exist already; a second is not made.
    if (!ExistingLists()) new TLists(main);
    AboutBox();
    CreateBlockForm();
    IOForm();
    new TDebugInfo(main);
    MoveFolderForm();
}

TMainForm::~TMainForm() {
    // The scale box loses its focus while the widgets go, after this part
    // of the window has gone.
    ScaleCombo->lineEdit()->disconnect(this);
    // The project goes while the window's own members and child windows still exist, since
    // BlockFreed reaches into the message window, the trees and the diagram windows.
    FreeProject();
    // The diagram windows go now, while the map of windows their going
    // updates is still there; as children they would go after it. Closed
    // windows still waiting for deletion are no longer in the area's list.
    qDeleteAll(MdiArea->findChildren<QMdiSubWindow*>());
    // Saving comes before freeing, as the settings must still be there to be written.
    SaveSettings();
    FreeSettings();
    // Another host may have been set in the meantime; only this window's own registration is
    // withdrawn.
    if (&ModelHost() == this) SetModelHost(nullptr);
    // The model keeps the bare pointer that LoadMainFunction gave it, and Function dies with this
    // window. The pointer is cleared when it is still ours, or it would be left dangling.
    if (Function && ProjectDescription() == Function.get()) SetProjectDescription(nullptr);
    if (MainForm == this) MainForm = nullptr;
}

// Makes each action once, as a child of the window. Menus and tool bar share these objects, so
// disabling, checking or renaming one shows in all its places. The connections below cover part of
// the actions.
void TMainForm::CreateActions() {
    FileNewItem = NewAction(this, "FileNewItem", "New", QKeySequence("Ctrl+N"));
    FileOpenItem = NewAction(this, "FileOpenItem", "Open", QKeySequence("Ctrl+O"));
    FileCloseItem = NewAction(this, "FileCloseItem", "Close", QKeySequence("Ctrl+F4"));
    CloseAllItem = NewAction(this, "CloseAllItem", "Close All");
    FileSaveItem = NewAction(this, "FileSaveItem", "Save", QKeySequence("Ctrl+S"));
    SaveAll1 = NewAction(this, "SaveAll1", "Save All", QKeySequence("Ctrl+Alt+S"));
    FileSaveAsItem = NewAction(this, "FileSaveAsItem", "Rename...");
    FileSaveAsItem->setEnabled(false);
    ReloadItem = NewAction(this, "ReloadItem", "Reload");
    PrintReport1 = NewAction(this, "PrintReport1", "Print Report", QKeySequence("Ctrl+P"));
    ExplProjectsDirOpen = NewAction(this, "ExplProjectsDirOpen", "Projects Directory");
    ExplBlocksDirOpen = NewAction(this, "ExplBlocksDirOpen", "Custom Blocks Directory");
    FileExitItem = NewAction(this, "FileExitItem", "Quit", QKeySequence("Ctrl+Q"));
    CutItem = NewAction(this, "CutItem", "Cut", QKeySequence("Ctrl+X"));
    CopyItem = NewAction(this, "CopyItem", "Copy", QKeySequence("Ctrl+C"));
    PasteItem = NewAction(this, "PasteItem", "Paste", QKeySequence("Ctrl+V"));
    // They keep their places in the Edit menu and on the tool bar, but neither shows them while
    // they are hidden.
    for (QAction* hidden : {CutItem, CopyItem, PasteItem}) hidden->setVisible(false);
    DeleteItem = NewAction(this, "DeleteItem", "Delete", QKeySequence(Qt::Key_Delete));
    FindItem = NewAction(this, "FindItem", "Find...", QKeySequence("Ctrl+F"));
    SSMenuItem = NewAction(this, "SSMenuItem", "Server Settings...");
    ProjectsDirectory1 = NewAction(this, "ProjectsDirectory1", "Projects Directory...");
    CustomBlocksDir1 = NewAction(this, "CustomBlocksDir1", "Custom Blocks Directory...");
    ZoomInItem = NewAction(this, "ZoomInItem", "Zoom In");
    ZoomOutItem = NewAction(this, "ZoomOutItem", "Zoom Out");
    Workspace1 = NewAction(this, "Workspace1", "Workspace...");
    ViewLibraryItem = NewAction(this, "ViewLibraryItem", "View Library", QKeySequence("Ctrl+L"));
    ViewLibraryItem->setCheckable(true);
    // Checked before the toggled signal is connected further down: TreePanel does not exist yet,
    // and the handler would use it.
    ViewLibraryItem->setChecked(true);
    BlockPropertiesItem = NewAction(this, "BlockPropertiesItem", "Properties...");
    IOConnectionsItem = NewAction(this, "IOConnectionsItem", "I/O Connections...");
    ToLibItem = NewAction(this, "ToLibItem", "Add to Library...");
    DirsItem = NewAction(this, "DirsItem", "Directories...");
    PreviewListsItem = NewAction(this, "PreviewListsItem", "Preview Lists...");
    WritexItem = NewAction(this, "WritexItem", "Compile", QKeySequence("Ctrl+T"));
    Simu1 = NewAction(this, "Simu1", "Simulator");
    Cascade1 = NewAction(this, "Cascade1", "Cascade");
    WindowTileItem = NewAction(this, "WindowTileItem", "Tile Horizontally");
    WindowTileItem2 = NewAction(this, "WindowTileItem2", "Tile Vertically");
    WindowMinimizeItem = NewAction(this, "WindowMinimizeItem", "Minimize All");
    WindowArrangeItem = NewAction(this, "WindowArrangeItem", "Arrange All");
    WindowArrangeItem->setVisible(false);
    Help2 = NewAction(this, "Help2", "Help", QKeySequence(Qt::Key_F1));
    HelpAboutItem = NewAction(this, "HelpAboutItem", "About TOVALIK");
    HelpItem = NewAction(this, "HelpItem", "Help");
    RefreshItem = NewAction(this, "RefreshItem", "Refresh");
    HideItem = NewAction(this, "HideItem", "Hide");
    DirsItem1 = NewAction(this, "DirsItem1", "Directories...");
    RemoveBlock1 = NewAction(this, "RemoveBlock1", "Remove Block");
    RefreshProjects = NewAction(this, "RefreshProjects", "Refresh...");

    // Compile: the project is saved, then its export prepared; Continue in
    // the message window goes on.
    connect(WritexItem, &QAction::triggered, this, [this] {
        // Without an open project there is nothing to save or export.
        if (!Block) return;
        SaveAll();
        PrepareCompilation(1);
    });
    connect(FileCloseItem, &QAction::triggered, this, [this] {
        // There may be no active window, for instance when all are closed. The subwindow is asked
        // to close and may refuse.
        if (MdiArea->activeSubWindow()) MdiArea->activeSubWindow()->close();
    });
    // Quit takes the same road as the window's close button, so closeEvent can still refuse it.
    connect(FileExitItem, &QAction::triggered, this, &QWidget::close);
    // The action's check mark is the one state behind the panel's visibility; other commands
    // change the action and leave the panel to this handler.
    connect(ViewLibraryItem, &QAction::toggled, this,
            [this](bool checked) { TreePanel->setVisible(checked); });
    // Hide toggles the View Library action instead of the panel, so the menu's check mark stays
    // right.
    connect(HideItem, &QAction::triggered, ViewLibraryItem, &QAction::toggle);
    connect(Cascade1, &QAction::triggered, this, [this] { MdiArea->cascadeSubWindows(); });
    // The orientation is the direction in which the windows follow each other: Tile Horizontally
    // stacks full-width strips from top to bottom, and Tile Vertically sets full-height columns
    // side by side.
    connect(WindowTileItem, &QAction::triggered, this,
            [this] { TileWindows(Qt::Vertical); });
    connect(WindowTileItem2, &QAction::triggered, this,
            [this] { TileWindows(Qt::Horizontal); });
    connect(WindowMinimizeItem, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* window : MdiArea->subWindowList()) window->showMinimized();
    });
    connect(WindowArrangeItem, &QAction::triggered, this, [this] { MdiArea->tileSubWindows(); });
    connect(SSMenuItem, &QAction::triggered, this, &TMainForm::SSMenuItemClick);
    connect(HelpAboutItem, &QAction::triggered, this, [] { AboutBox().exec(); });
    connect(ProjectsDirectory1, &QAction::triggered, this, &TMainForm::ProjectsDirectory1Click);
    connect(CustomBlocksDir1, &QAction::triggered, this, &TMainForm::CustomBlocksDir1Click);
}

void TMainForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu("File");
    File1->setObjectName("File1");
    File1->addAction(FileNewItem);
    File1->addAction(FileOpenItem);
    // Only the empty submenu is made here; FormShow has it filled through FillRecentMenu once the
    // languages are read.
    Recent = File1->addMenu("Open Recent");
    Recent->setObjectName("Recent");
    File1->addAction(FileCloseItem);
    File1->addAction(CloseAllItem);
    File1->addAction(FileSaveItem);
    File1->addAction(SaveAll1);
    File1->addAction(FileSaveAsItem);
    File1->addAction(ReloadItem);
    File1->addSeparator();
    File1->addAction(PrintReport1);
    File1->addSeparator();
    ExplWinItem = File1->addMenu("Open in Explorer");
    ExplWinItem->setObjectName("ExplWinItem");
    ExplWinItem->addAction(ExplProjectsDirOpen);
    ExplWinItem->addAction(ExplBlocksDirOpen);
    File1->addSeparator();
    File1->addAction(FileExitItem);

    Edit1 = bar->addMenu("Edit");
    Edit1->setObjectName("Edit1");
    Edit1->addActions({CutItem, CopyItem, PasteItem, DeleteItem});
    Edit1->addSeparator();
    Edit1->addAction(FindItem);
    Edit1->addSeparator();
    Edit1->addActions({SSMenuItem, ProjectsDirectory1, CustomBlocksDir1});

    ViewItem = bar->addMenu("View");
    ViewItem->setObjectName("ViewItem");
    LangItem = ViewItem->addMenu("Language");
    LangItem->setObjectName("LangItem");
    ViewItem->addSeparator();
    ViewItem->addActions({ZoomInItem, ZoomOutItem});
    ViewItem->addSeparator();
    ViewItem->addAction(Workspace1);
    ViewItem->addSeparator();
    ViewItem->addAction(ViewLibraryItem);

    BlockItem = bar->addMenu("Block");
    BlockItem->setObjectName("BlockItem");
    BlockItem->addActions({BlockPropertiesItem, IOConnectionsItem, ToLibItem});

    ProjectItem = bar->addMenu("Project");
    ProjectItem->setObjectName("ProjectItem");
    ProjectItem->addAction(DirsItem);
    ProjectItem->addSeparator();
    ProjectItem->addAction(PreviewListsItem);
    ProjectItem->addSeparator();
    ProjectItem->addActions({WritexItem, Simu1});

    Window1 = bar->addMenu("Window");
    Window1->setObjectName("Window1");
    // The list of windows is made anew each time the menu opens, so opening, closing or renaming a
    // window needs no update here.
    connect(Window1, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);
    // The first fill runs before CreatePanels has made the MDI area, so it adds just the window
    // commands.
    FillWindowMenu();

    Help1 = bar->addMenu("Help");
    Help1->setObjectName("Help1");
    Help1->addActions({Help2, HelpAboutItem});

    // The two pop-ups belong to the window and hang on no menu bar. They reuse the shared actions,
    // and CreatePanels counts on ProjectsPopup when the projects list asks for its menu.
    LibPopUp = new QMenu(this);
    LibPopUp->setObjectName("LibPopUp");
    LibPopUp->addAction(HelpItem);
    LibPopUp->addSeparator();
    LibPopUp->addActions({RefreshItem, HideItem, DirsItem1});
    LibPopUp->addSeparator();
    LibPopUp->addAction(RemoveBlock1);
    ProjectsPopup = new QMenu(this);
    ProjectsPopup->setObjectName("ProjectsPopup");
    ProjectsPopup->addAction(RefreshProjects);
}

// The window actions, then one checkable item per open window, the active
// one checked.
void TMainForm::FillWindowMenu() {
    // Clearing deletes the items that the menu itself owns, which are the per-window ones from the
    // last fill. The window commands belong to the main window and survive, so they can be added
    // again.
    Window1->clear();
    Window1->addActions({Cascade1, WindowTileItem, WindowTileItem2, WindowMinimizeItem,
                         WindowArrangeItem});
    // MdiArea is still null when CreateMenus calls this.
    const QList<QMdiSubWindow*> windows = MdiArea ? MdiArea->subWindowList() : QList<QMdiSubWindow*>();
    if (windows.isEmpty()) return;
    Window1->addSeparator();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QString caption = window->windowTitle();
        // A window caption is a file path: no accelerator is made of it.
        caption.replace('&', "&&");
        // Items are numbered from 1. The caption goes in last, so a percent sign in a path is not
        // taken for a place marker. A second window called a&b gives the text "2 a&&b", which
        // shows as "2 a&b".
        QAction* item = Window1->addAction(QString("%1 %2").arg(i + 1).arg(caption));
        item->setCheckable(true);
        item->setChecked(window == MdiArea->activeSubWindow());
        // The item holds a bare window pointer, but it lasts only until the next fill, which takes
        // place before the menu is shown again.
        connect(item, &QAction::triggered, this, [this, window] {
            MdiArea->setActiveSubWindow(window);
        });
    }
}

// Shares the workspace out in equal cells, one for each window that is not minimised; minimised
// ones stay as they are. With none left it returns before dividing by the count.
void TMainForm::TileWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : MdiArea->subWindowList())
        if (!window->isMinimized()) windows << window;
    if (windows.isEmpty()) return;
    QRect area = MdiArea->viewport()->rect();
    int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing keeps the starts evenly spread. Three windows in a height of
        // 700 start at 0, 233 and 466 and are 233 high, which leaves one pixel over at the bottom.
        QRect cell = orientation == Qt::Vertical
                         ? QRect(0, area.height() * i / count, area.width(), area.height() / count)
                         : QRect(area.width() * i / count, 0, area.width() / count, area.height());
        // A maximised window is brought back to normal first, so that the cell becomes its normal
        // geometry.
        windows[i]->showNormal();
        windows[i]->setGeometry(cell);
    }
}

// Builds the bar from a table in display order. The buttons wrap the menu actions, so a button is
// enabled, checked and triggered together with its menu item.
void TMainForm::CreateToolBar() {
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setMovable(false);
    ToolBar2->setIconSize(QSize(24, 24));
    QStyle* look = style();
    // A row without an Item stands for the scale box. Sign is null where the style's own picture
    // is used, and SeparatorAfter closes a group.
    struct TButton {
        QAction* Item;
        const char* Name;
        QStyle::StandardPixmap Standard;
        const char* Sign;
        bool SeparatorAfter;
    };
    const TButton buttons[] = {
        {FileNewItem, "ToolButton9", QStyle::SP_FileIcon, nullptr, false},
        {FileOpenItem, "OpenButton", QStyle::SP_DialogOpenButton, nullptr, false},
        {FileSaveItem, "ToolButton2", QStyle::SP_DialogSaveButton, nullptr, false},
        {SaveAll1, "ToolButton17", QStyle::SP_DriveFDIcon, nullptr, false},
        {ReloadItem, "BackupButton", QStyle::SP_BrowserReload, nullptr, true},
        {CutItem, "ToolButton3", QStyle::SP_CustomBase, "X", false},
        {CopyItem, "ToolButton4", QStyle::SP_CustomBase, "C", false},
        {PasteItem, "ToolButton5", QStyle::SP_CustomBase, "V", false},
        {DeleteItem, "ToolButton16", QStyle::SP_TrashIcon, nullptr, true},
        {SSMenuItem, "ServerButton", QStyle::SP_ComputerIcon, nullptr, false},
        {WritexItem, "WriteButton", QStyle::SP_MediaPlay, nullptr, false},
        {Simu1, "SimuButton", QStyle::SP_MediaSeekForward, nullptr, false},
        {PreviewListsItem, "ListButton", QStyle::SP_FileDialogDetailedView, nullptr, true},
        {ZoomInItem, "ToolButton13", QStyle::SP_CustomBase, "+", false},
        {ZoomOutItem, "ToolButton14", QStyle::SP_CustomBase, "-", false},
        // The scale box stands here.
        {nullptr, "ScaleCombo", QStyle::SP_CustomBase, nullptr, true},
        {ToLibItem, "ToolButton22", QStyle::SP_FileDialogNewFolder, nullptr, true},
        {ExplProjectsDirOpen, "ToolButton19", QStyle::SP_DirHomeIcon, nullptr, false},
        {ExplBlocksDirOpen, "ToolButton20", QStyle::SP_DirIcon, nullptr, true},
        {Help2, "ToolButton11", QStyle::SP_DialogHelpButton, nullptr, false},
    };
    for (const TButton& button : buttons) {
        if (button.Item) {
            button.Item->setIcon(ButtonIcon(look, button.Standard, button.Sign));
            ToolBar2->addAction(button.Item);
            // The tool bar makes the button while adding the action, so its widget can be asked
            // for only after addAction.
            ToolBar2->widgetForAction(button.Item)->setObjectName(button.Name);
        } else {
            ScaleCombo = new QComboBox;
            ScaleCombo->setObjectName(button.Name);
            ScaleCombo->addItems({"50%", "75%", "100%", "150%"});
            // Index 2 is the "100%" entry; it has to move along if the entries above change.
            ScaleCombo->setCurrentIndex(2);
            ToolBar2->addWidget(ScaleCombo);
        }
        if (button.SeparatorAfter) ToolBar2->addSeparator();
    }
    // For a plain action the tool bar's widget is a QToolButton; anything else would give nullptr
    // here.
    OpenButton = qobject_cast<QToolButton*>(ToolBar2->widgetForAction(FileOpenItem));
    // Menu items show no toolbar pictures.
    for (QAction* action : ToolBar2->actions()) action->setIconVisibleInMenu(false);
}

// Makes the three trees, their tab pages and the splitter that holds the tree panel and the
// workspace. Widgets are made without a parent and are owned once a layout, tab widget, splitter
// or the main window takes them.
void TMainForm::CreatePanels() {
    LibTree = NewTree("LibTree");
    LibTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ChildrenTree = NewTree("ChildrenTree");
    ProjectsList = NewTree("ProjectsList");
    // Sorting stays on, so an entry added later falls into its place by name whatever the order of
    // adding.
    ProjectsList->setSortingEnabled(true);
    ProjectsList->sortByColumn(0, Qt::AscendingOrder);
    ProjectsList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the list's own coordinates, while a pop-up wants screen coordinates.
    connect(ProjectsList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { ProjectsPopup->popup(ProjectsList->mapToGlobal(point)); });

    LibTab = NewPage("LibTab", LibTree);
    FilesTab = NewPage("FilesTab", ChildrenTree);
    ProjectsPage = NewPage("ProjectsPage", ProjectsList);
    LibFilesTab = new QTabWidget;
    LibFilesTab->setObjectName("LibFilesTab");
    LibFilesTab->addTab(LibTab, "Library");
    LibFilesTab->addTab(FilesTab, "Project");
    LibFilesTab->addTab(ProjectsPage, "Projects");

    TreePanel = new QWidget;
    TreePanel->setObjectName("TreePanel");
    // An explicit minimum overrides the one the tabs would ask for. As the splitter may not
    // collapse its children, the user can drag the panel down to this width but not to nothing.
    TreePanel->setMinimumWidth(5);
    auto* layout = new QHBoxLayout(TreePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LibFilesTab);

    MdiArea = new QMdiArea;
    MdiArea->setObjectName("MdiArea");
    MdiArea->setBackground(QColor(128, 128, 128));
    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName("DragPanel");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(TreePanel);
    Splitter->addWidget(MdiArea);
    // The viewport is watched, not the main window, because the splitter and View Library change
    // the workspace while the main window keeps its size. The watcher is owned by the MDI area.
    MdiArea->viewport()->installEventFilter(
        new TResizeWatch(MdiArea, [this] { FollowTreePanel(); }));
    // The workspace alone has a stretch factor, so it takes the gain or loss when the main window
    // is resized and the tree panel keeps its width.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({FTreeWidth, 874});
    // The signal comes from dragging the handle, not from setSizes. FTreeWidth thus stays the
    // width the user chose, even while FitTreeTabs holds the panel wider.
    connect(Splitter, &QSplitter::splitterMoved, this,
            [this] { FTreeWidth = Splitter->sizes().value(0, FTreeWidth); });
    setCentralWidget(Splitter);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event can come again, for instance after the window was hidden; the start-up steps
    // run for the first one alone.
    if (FShown) return;
    FShown = true;
    FormShow();
}

// The start-up's order counts: the languages come first because captions, messages and the name of
// the MAIN file are translated. The project folders are read before the dialogs take their
// starting directory from them.
void TMainForm::FormShow() {
    ReadLanguages();
    TranslateTexts();
    FillRecentMenu();
    ReadProjDirConf();
    ListProjects();
    SaveDialogDir = Projects;
    LastSaveDir = SaveDialogDir;
    OpenDialogDir = SaveDialogDir;
    // On failure this calls Close, which sets FClosing and returns. The steps below still run, but
    // the timer at the end is not started.
    LoadMainFunction();
    ReadHttpConfig();
    ReadPortConfig();
    ReadMetas();
    ReadUserDirs();
    FSettingsRead = true;
    SaveSettings();
    BuildLibraryTree();
    // The quotes have to be off before Timer1Timer looks for the file.
    CommandStrOpt = StripCommandQuotes(CommandStrOpt);
    setWindowState(windowState() | Qt::WindowMaximized);
    // A start-up that failed ends the program without its deferred step.
    if (!FClosing) Timer1->start();
}

void TMainForm::Timer1Timer() {
    Timer1->stop();
    // A close may have been asked for between the start of the timer and this call.
    if (FClosing) return;
    // A file that does not open says why and shows the Projects page.
    if (FileExists(CommandStrOpt))
        OpenFile(CommandStrOpt);
    else
        ShowProjectPages(false);
}

bool TMainForm::OfferFolderMove(const std::string& folder, const std::string& defaultFolder,
                                bool& dontAsk, TFolderKind kind) {
    return MoveFolderForm().Execute(folder, defaultFolder, dontAsk, kind);
}

// Reads the project description into a new object and puts it in use only when the whole file has
// loaded. A missing or unreadable file is reported and then closes the program's main window.
void TMainForm::LoadMainFunction() {
    // Both parts of the name are translated, so each language may have a file of its own. Messages
    // show this name, while the path is made from its TextToPath form.
    std::string name = I18N.Translate("MAIN") + "." + I18N.Translate("alg");
    std::string path = Folders.Program + "/" + TextToPath(name);
    if (!FileExists(path)) {
        UserAsk().MessageBox(I18N.Translate("File not found") + " '" + name + "'",
                             TMsgDlgType::mtError, mbOK);
        // This only posts the close, so the function must return by itself.
        Close();
        return;
    }
    auto function = std::make_unique<TLibFunction>();
    if (!function->LoadFromFile(path)) {
        // The description read before stays: the open project's blocks
        // still share its extra lists.
        UserAsk().MessageBox(I18N.Translate("Invalid file format") + " '" + name + "'",
                             TMsgDlgType::mtError, mbOK);
        Close();
        return;
    }
    // The function is called MAIN whatever the file's translated name was.
    function->SetFunction("MAIN");
    // The model and the open project are switched to the new description before the assignment to
    // Function frees the old one. In the other order both would point at freed data for a while.
    SetProjectDescription(function.get());
    if (Block) Block->SetExtraLists(function->GetExtraLists());
    Function = std::move(function);
}

// Nothing happens when no window is active or the active one holds no diagram.
void TMainForm::ApplicationEvents1Activate() {
    if (TMDIChild* diagram = ActiveDiagram()) diagram->FormActivate();
}

// Sends a diagram its deactivation before the next one is activated. FActiveChild also remembers
// windows that hold no diagram, so that leaving a diagram for one of those still deactivates it.
void TMainForm::MdiChildActivated(QMdiSubWindow* window) {
    // The workspace tells a window it left as no window active at all.
    if (!window || window == FActiveChild) return;
    if (TMDIChild* left = IsDiagramWindow(FActiveChild)) left->FormDeactivate();
    FActiveChild = window;
    if (TMDIChild* diagram = IsDiagramWindow(window)) diagram->FormActivate();
}

// An empty ExportFile means that no export is waiting. PrepareCompilation calls this before each
// new export.
void TMainForm::DeleteExportFile() {
    if (ExportFile.empty()) return;
    QFile::remove(PathToQ(ExportFile));
    // The name is free now: a file given it later is not ours to delete.
    ExportFile.clear();
}

// Runs while the block is on its way out, and makes each holder of a pointer to it let go:
// messages, clipboard, diagram windows, project tree, find window and lists window. A new window
// or cache that keeps block pointers has to be added here.
void TMainForm::BlockFreed(TAlgoBlock& block) {
    if (ErrorRepForm) ErrorRepForm->ForgetObjectsOf(block);
    Clipboard.Forget(block);
    // The block's own window closes; the window of its owner lets its
    // pictures go.
    if (TMDIChild* window = BlockWindow(&block)) {
        // The diagram drops the block before its frame is asked to close, so that nothing done
        // during the close draws or reads it.
        window->BlockFreed(block);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->close();
    }
    if (TMDIChild* window = BlockWindow(block.GetOwnerBlock())) window->BlockFreed(block);
    RemoveProjectTreeNode(&block);
    // The Existing functions are used so that freeing a block does not create a window that has
    // not been made yet.
    if (TFindForm* find = ExistingFindForm()) find->BlockFreed(block);
    if (TLists* lists = ExistingLists()) lists->BlockFreed(block);
}

// Runs in the middle of a change to the project. The lists window therefore puts its refresh off
// until the change is done.
void TMainForm::ListsChanged() {
    if (TFindForm* find = ExistingFindForm()) find->ListsChanged();
    if (TLists* lists = ExistingLists()) lists->ListsChanged();
}

// Rounds to the nearest whole number, so 143.9 gives 144. Without a screen it answers 96.
int32_t TMainForm::ScreenPPI() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int32_t(std::lround(screen->logicalDotsPerInch())) : 96;
}

// Asks for a close from the event loop, so that a caller deep in the start-up can finish first.
// FClosing makes a second request do nothing; closeEvent clears it again when the close is
// refused.
void TMainForm::Close() {
    if (FClosing) return;
    FClosing = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Compile clears FCompiling when it ends and then posts a new close if this flag was set.
    // Closing at once would free the project that the compile is working on.
    if (FCompiling) {
        FCloseAfterCompile = true;
        event->ignore();
        return;
    }
    // When the project stays open the window stays too. FClosing is cleared, or later calls of
    // Close would be ignored.
    if (!CloseProject()) {
        FClosing = false;
        event->ignore();
        return;
    }
    // A close that came from the user has not passed through Close, so the flag is set here as
    // well.
    FClosing = true;
    event->accept();
}

// Gives nullptr for a null window and for a subwindow whose content is not a diagram, so callers
// can pass activeSubWindow() or a stored pointer that may be null.
TMDIChild* TMainForm::IsDiagramWindow(QMdiSubWindow* window) {
    return window ? qobject_cast<TMDIChild*>(window->widget()) : nullptr;
}

TMDIChild* TMainForm::ActiveDiagram() const { return IsDiagramWindow(MdiArea->activeSubWindow()); }

// The vector is a copy made for this call; the windows still belong to the MDI area and a kept
// pointer can outlive its window.
std::vector<TMDIChild*> TMainForm::DiagramWindows() const {
    std::vector<TMDIChild*> windows;
    for (QMdiSubWindow* window : MdiArea->subWindowList())
        if (TMDIChild* diagram = IsDiagramWindow(window)) windows.push_back(diagram);
    return windows;
}

// Can run again after a change of language, because each text is made from its fixed English key
// and not from what is on the screen.
void TMainForm::TranslateTexts() {
    SetCaptions();
    SetHints();
}

void TMainForm::SetCaptions() {
    setWindowTitle(Tr("TOVALIK") + " " + Tr("Product Version"));
    // The texts are translation keys, so changing one here also changes which translation is
    // found. Menus are reached through their menuAction. The actions that CreateActions hides have
    // no row.
    const struct {
        QAction* Item;
        const char* Text;
    } items[] = {
        {FileNewItem, "New"},
        {FileOpenItem, "Open"},
        {Recent->menuAction(), "Recent"},
        {FileCloseItem, "Close"},
        {CloseAllItem, "Close All"},
        {FileSaveItem, "Save"},
        {SaveAll1, "Save All"},
        {FileSaveAsItem, "Rename..."},
        {ReloadItem, "Reload"},
        {PrintReport1, "Print"},
        {FileExitItem, "Quit"},
        {File1->menuAction(), "File"},
        {Edit1->menuAction(), "Edit"},
        {DeleteItem, "Delete"},
        {FindItem, "Find..."},
        {SSMenuItem, "Compiler Settings..."},
        {ProjectsDirectory1, "Projects Directory..."},
        {ViewItem->menuAction(), "View"},
        {LangItem->menuAction(), "Language"},
        {ZoomInItem, "Zoom In"},
        {ZoomOutItem, "Zoom Out"},
        {Workspace1, "Workspace..."},
        {ViewLibraryItem, "View Library"},
        {BlockItem->menuAction(), "Block"},
        {BlockPropertiesItem, "Properties..."},
        {IOConnectionsItem, "I/O Connections..."},
        {ProjectItem->menuAction(), "Project"},
        {DirsItem, "Directories..."},
        {PreviewListsItem, "Preview Lists..."},
        {WritexItem, "Compile"},
        {Simu1, "Simulator"},
        {Window1->menuAction(), "Window"},
        {Cascade1, "Cascade"},
        {WindowTileItem, "Tile Horizontally"},
        {WindowTileItem2, "Tile Vertically"},
        {WindowMinimizeItem, "Minimize All"},
        {Help1->menuAction(), "Help"},
        {Help2, "Help..."},
        {HelpAboutItem, "About TOVALIK..."},
        {RefreshItem, "Refresh"},
        {HideItem, "Hide"},
        {ExplWinItem->menuAction(), "Open in Explorer"},
        {ExplProjectsDirOpen, "Projects Directory"},
        {ExplBlocksDirOpen, "Custom Blocks Directory"},
        {CustomBlocksDir1, "Custom Blocks Directory..."},
        {ToLibItem, "Add to Library..."},
        {RemoveBlock1, "Remove Block"},
    };
    for (const auto& item : items) item.Item->setText(Tr(item.Text));
    LibFilesTab->setTabText(LibFilesTab->indexOf(LibTab), Tr("Library"));
    LibFilesTab->setTabText(LibFilesTab->indexOf(ProjectsPage), Tr("Projects"));
    // These copies come after the loop, as they take over the translated texts just set. The
    // Project tab likewise gets the caption of the Project menu.
    HelpItem->setText(Help2->text());
    DirsItem1->setText(DirsItem->text());
    LibFilesTab->setTabText(LibFilesTab->indexOf(FilesTab), ProjectItem->menuAction()->text());
    RefreshProjects->setText(RefreshItem->text());
    // The new tab texts may need another width, so the fitting comes last.
    FitTreeTabs();
}

void TMainForm::FitTreeTabs() {
    // The widest pair of tabs shown together is the library's and the
    // project's, shown or not at this moment; each tab takes its text and
    // the style's room beside it.
    const QTabBar* bar = LibFilesTab->tabBar();
    const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) + 6;
    // Adds up both tabs on a fixed start of 8. With a room of 30 and texts 50 and 45 wide, need is
    // 8 + 80 + 75 = 163; a user width of 150 then gives 163, and one of 200 stays 200.
    int need = 8;
    for (QWidget* page : {LibTab, FilesTab})
        need += bar->fontMetrics().horizontalAdvance(bar->tabText(LibFilesTab->indexOf(page))) + room;
    // The panel is as wide as the user left it, or as its tabs need in this
    // language: a switch back to a shorter language gives the room back.
    const int width = std::max(FTreeWidth, need);
    QList<int> sizes = Splitter->sizes();
    // Leaves the splitter alone when it does not hold its two parts or the panel already has this
    // width.
    if (sizes.size() != 2 || sizes[0] == width) return;
    // The workspace pays for the change, so the sum stays the same: 150 and 874 with a width of
    // 163 become 163 and 861. The workspace does not go below 0.
    sizes[1] = std::max(0, sizes[1] + sizes[0] - width);
    sizes[0] = width;
    Splitter->setSizes(sizes);
}

// Keeps the diagram windows in sight when the tree panel gains or loses width. It runs on each
// resize of the workspace and compares the new place with the one remembered in FWorkspace.
void TMainForm::FollowTreePanel() {
    const QWidget* viewport = MdiArea->viewport();
    // The place is taken in the main window's coordinates. Seen from the MDI area the viewport's
    // left edge would stay put when the panel moves it.
    const QRect now(viewport->mapTo(this, QPoint(0, 0)), viewport->size());
    const QRect before = FWorkspace;
    // Stored before the early return below, so that the next call compares with the latest place
    // even when this one moves nothing.
    FWorkspace = now;
    // Only the panel moves the workspace's left edge (its width, View
    // Library, the splitter); a resize of the main window leaves the
    // windows as they are.
    if (before.isEmpty() || now.left() == before.left() || now.width() == before.width()) return;
    const int room = now.width();
    for (QMdiSubWindow* frame : MdiArea->subWindowList()) {
        // A maximised window follows the workspace by itself, and a minimised one has no normal
        // size to adjust here.
        if (frame->isMaximized() || frame->isMinimized()) continue;
        QRect place = frame->geometry();
        // A window that reached the workspace's right edge (but for the
        // margin a new window leaves) keeps reaching it, either way; one
        // the user made smaller keeps its size.
        const int gap = before.width() - 1 - place.right();
        // QRect's right edge is left + width - 1, hence the 1 in the gap. When the workspace
        // shrinks from 800 to 700, a window at 100 with width 690 ends at 789 and has a gap of 10;
        // if the margin allows that, it becomes 590 wide. A negative gap means it already stuck
        // out, and it is not stretched. The minimum size hint is the floor.
        if (gap >= 0 && gap <= WindowMargin)
            place.setWidth(std::max(place.width() + room - before.width(),
                                    frame->minimumSizeHint().width()));
        // One that now reaches past the edge moves left, and narrows only
        // when it is wider than the workspace, so that its title bar and its
        // buttons stay in sight.
        if (place.right() >= room) {
            // In the same shrink from 800 to 700, a window at 400 with width 350 that keeps its
            // size would end at 749. It moves left to 350 and ends at 699, the last visible
            // column.
            place.setWidth(std::min(place.width(), room));
            place.moveLeft(std::max(0, room - place.width()));
        }
        // Setting an unchanged geometry is skipped, so windows that already fit are left alone.
        if (place != frame->geometry()) frame->setGeometry(place);
    }
}

void TMainForm::SetHints() {
    // Each toolbar button shares its menu item's action and so its hint.
    const struct {
        // An action without a row, such as Quit, gets no status tip here and keeps the tool tip
        // that Qt derives from its text.
        QAction* Item;
        const char* Hint;
    } items[] = {
        {File1->menuAction(), "File related commands"},
        {FileNewItem, "Creates a new file"},
        {FileOpenItem, "Opens an existing file"},
        {Recent->menuAction(), "Opens one of recently opened files"},
        {FileCloseItem, "Closes the active window"},
        {CloseAllItem, "Close all opened files"},
        {FileSaveItem, "Saves the active file"},
        {SaveAll1, "Saves all files"},
        {FileSaveAsItem, "Saves the active file with different name"},
        {ReloadItem, "Reloads the active file"},
        {PrintReport1, "Prints the active window"},
        {Edit1->menuAction(), "Edit related commands"},
        {DeleteItem, "Deletes the selection"},
        {FindItem, "Calls find parameter dialog"},
        {SSMenuItem, "Calls compiler settings dialog"},
        {ViewItem->menuAction(), "View related commands"},
        {ZoomInItem, "Zoom in"},
        {ZoomOutItem, "Zoom out"},
        {Workspace1, "Calls workspace parameters dialog"},
        {ViewLibraryItem, "Show/Hide the library tree"},
        {BlockItem->menuAction(), "Block related commands"},
        {BlockPropertiesItem, "Calls the parameters dialog"},
        {IOConnectionsItem, "Calls the I/O connections dialog"},
        {ProjectItem->menuAction(), "Project related commands"},
        {DirsItem, "User blocks directories"},
        {PreviewListsItem, "Calls the preview lists dialog"},
        {WritexItem, "Compile project"},
        {Simu1, "Simulate active block"},
        {Window1->menuAction(), "Window related commands"},
        {Cascade1, "Cascade windows"},
        {WindowTileItem, "Tile windows horizontally"},
        {WindowTileItem2, "Tile windows vertically"},
        {WindowMinimizeItem, "Minimize all windows"},
        {Help1->menuAction(), "Help related commands"},
        {Help2, "Calls help items"},
        {HelpAboutItem, "About TOVALIK"},
        {ExplProjectsDirOpen, "Opens the projects directory in explorer"},
        {ExplBlocksDirOpen, "Opens the custom blocks directory in explorer"},
        {ToLibItem, "Adds the active block to the library"},
        {RemoveBlock1, "Removes the selected block from the library"},
    };
    for (const auto& item : items) SetHint(item.Item, item.Hint);
    // The scale box is a widget on the tool bar with no menu action behind it, so its hint is set
    // on the box itself.
    QString scaleHint = Tr("Changes the drawing scale");
    ScaleCombo->setToolTip(scaleHint);
    ScaleCombo->setStatusTip(scaleHint);
    // Open diagram windows carry captions of their own and are told to translate them too.
    for (TMDIChild* diagram : DiagramWindows()) diagram->TranslateCaptions();
}
