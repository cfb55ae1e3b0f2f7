// The editor's main window: the diagram windows open in its workspace, a
// panel on its left holds the library tree, the project tree and the list of
// projects. It holds the editor's global state: the main project
// description, the open project, the folders and the settings objects.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "editor/gestures/blockclipboard.h"
#include "editor/http/httpclient.h"
#include "editor/settings/editorfolders.h"
#include "editor/windows/libbrowser.h"
#include "model/modelhost.h"

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMouseEvent;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAlgoBlock;
class TLang;
class TLanguages;
class TLibFunction;
class TMDIChild;
class TOneDirect;
class TMetaCollection;
class THTTPConfig;
class TPortability;

// Which folder setting a move offer is about.
enum class TFolderKind { Projects, CustomBlocks };

class TMainForm : public QMainWindow, public TModelHost {
    Q_OBJECT
  public:
    // commandLine: the program's arguments joined by blanks.
    TMainForm(const TEditorFolders& folders, const std::string& commandLine,
              QWidget* parent = nullptr);
    // Writes the settings a last time, when the start-up has read them.
    ~TMainForm() override;

    // The start-up sequence; runs when the window is first shown.
    void FormShow();
    // The deferred step of the start-up: opens the file named on the command
    // line, or shows the Projects page.
    void Timer1Timer();
    // Reads MAIN.alg of the program folder; on failure shows one error box
    // and closes the window.
    void LoadMainFunction();

    // Languages.
    void ReadLanguages();
    void SwitchLanguage(QAction* item);
    void TranslateTexts();
    void SetCaptions();
    void SetHints();
    // The tree panel as wide as the user made it, wider when needed so that
    // its tabs show whole.
    void FitTreeTabs();
    // After the workspace was resized: when the tree panel moved its left
    // edge, the diagram windows that reached its right edge follow it there,
    // and none is left reaching past it.
    void FollowTreePanel();

    // Settings folders and files.
    std::string GetConfigFolder() const { return Folders.ConfigFolder(); }
    bool CreateConfigFolder();
    bool IsUnderProgramFiles(const std::string& folder) const {
        return Folders.IsUnderProgramFiles(folder);
    }
    void ReadProjDirConf();
    void WriteProjDirConf();
    void ReadUserDirs();
    void WriteUserDirs();
    void ReadHttpConfig();
    void WriteHttpConfig();
    void WriteLangConfig();
    void ReadPortConfig();
    void ReadMetas();
    // Creates the per-user config folder and writes every settings file;
    // nothing before the start-up has read them all, so a window that never
    // started leaves the user's settings as they were.
    void SaveSettings();
    void FreeSettings();

    // The program became the active one: the active diagram window hears.
    void ApplicationEvents1Activate();
    // The workspace switched windows: the one left drops its gesture, the
    // new one shows its scale and sets the commands that follow its block.
    void MdiChildActivated(QMdiSubWindow* window);

    // A diagram window, or nullptr for any other window or none.
    static TMDIChild* IsDiagramWindow(QMdiSubWindow* window);
    // The active diagram window, or nullptr.
    TMDIChild* ActiveDiagram() const;
    // The diagram windows in the workspace's order.
    std::vector<TMDIChild*> DiagramWindows() const;

    TPortability* GetPortability() const { return Portability.get(); }
    TMetaCollection* GetMetaCollection() const { return MetaCollection.get(); }
    THTTPConfig* GetHttpConfig() const { return HttpConfig.get(); }
    TLanguages* GetLanguages() const { return Languages.get(); }
    TLibFunction* GetFunction() const { return Function.get(); }
    const TEditorFolders& GetFolders() const { return Folders; }
    const std::string& GetCommandStrOpt() const { return CommandStrOpt; }
    const std::string& GetProjects() const { return Projects; }
    const std::string& GetCustomBlocks() const { return CustomBlocks; }
    const std::vector<std::string>& GetUserDirs() const { return UserDirs; }
    const std::string& GetSimuResourceLocation() const { return SimuResourceLocation; }
    bool GetDontAskProjects() const { return DontAskProjects; }
    bool GetDontAskCustom() const { return DontAskCustom; }
    // Whether closing has been asked for (a failed start-up asks for it).
    bool IsClosing() const { return FClosing; }

    // Project commands.
    // Open Recent and the Open button's menu from the desktop's list of
    // recently used files.
    virtual void FillRecentMenu();
    // The Projects page: one item per project description in Projects.
    virtual void ListProjects();
    // One message naming the files and folders (paths or names on disk)
    // that a listing left out because the code page cannot hold their
    // names; nothing when there are none, or when they are the ones the
    // listing named last (named keeps those).
    void NameForeignFiles(const std::vector<std::string>& names, std::vector<std::string>& named);
    // Opens the block file as the project; false when it did not open.
    virtual bool OpenFile(const std::string& fileName);
    // Whether the open project may close (the user may refuse to lose
    // changes); closes it.
    virtual bool CloseProject();
    // Saves the window's block, asking for a file when it has none; false
    // when not saved.
    bool SaveWindowBlock(TMDIChild& window);
    // Asks for a new name or file and saves the block under it; false when
    // cancelled or not done, with the block's files where they were.
    bool SaveBlockAs(TAlgoBlock& block) override;
    // Every container of the open project; true without one.
    bool SaveAll();
    void FileNew1Execute();
    void FileOpen1Execute();
    void RecentItemClick(const std::string& fileName);
    // Tells the desktop's recently-used list of a block file the user
    // opened or stored under a name of their choice, as the desktop's own
    // file dialogs do; Open Recent and the Open button's menu show it at once.
    void NoteRecentFile(const std::string& fileName);
    void FileSave1Execute();
    void FileSaveAs1Execute();
    void SaveAllActionExecute() { SaveAll(); }
    void CloseAllActionExecute();
    void ReloadItemClick();
    void EditDeleteExecute();
    void ProjectsListMouseUp(QTreeWidgetItem* item);
    void RefreshProjectsClick() { ListProjects(); }
    // The open project's root block; nullptr without a project.
    TAlgoBlock* GetBlock() const { return Block; }

    // Diagram windows and the project tree.
    // Brings the block's window to the front, or opens one with the caption.
    TMDIChild* OpenWindow(const QString& caption, TAlgoBlock* block);
    // What a new window leaves free of the workspace at its right and bottom.
    static constexpr int WindowMargin = 4;
    // Whether a window shows the block; it comes to the front.
    bool ShowBlockWindow(TAlgoBlock* block);
    void OpenBlockWindow(TAlgoBlock* block);
    // The window that shows the block; nullptr when none does.
    TMDIChild* BlockWindow(const TAlgoBlock* block) const;
    void RepaintBlockWindows(TAlgoBlock* block);
    // Closes the windows of the block that are not closing already.
    void CloseBlockWindows(TAlgoBlock* block);
    // Adds a container block and its containers below the parent object's
    // node (a new tree for none).
    void BuildProjectTree(TAlgoBlock* block, TOneDirect* parent);
    // Depth first from start (the whole tree for nullptr); nullptr when
    // no node carries the object.
    QTreeWidgetItem* FindTreeNode(const TOneDirect* object, QTreeWidgetItem* start) const;
    void RemoveProjectTreeNode(const TOneDirect* object);
    void UpdateProjectTreeNode(const TOneDirect* object);
    // The active window's scale in the scale box.
    void ShowScale();
    void ZoomInItemClick() { ZoomActive(2.0f); }
    void ZoomOutItemClick() { ZoomActive(0.5f); }
    // The scale box's text taken as the active window's scale; showScale
    // puts the scale reached back into the box.
    void ScaleComboChange(bool showScale);
    void Workspace1Click();
    // Block > Properties... and Block > I/O Connections... on the active
    // window's block, drawn on the window that shows it among its children.
    void BlockPropertiesItemClick();
    void IOConnectionsItemClick();
    // The window that shows the block among its children; nullptr when none.
    TMDIChild* OwnerWindow(const TAlgoBlock* block) const;
    void ChildrenTreeMouseUp(QTreeWidgetItem* item);
    // The compile road. Writes the compilation export of the open project
    // (mode as the export takes it; the Compile command passes 1) with its
    // checks into the message window and offers Continue without errors;
    // nothing without a project.
    void PrepareCompilation(int32_t mode);
    // Builds the export, locally or on the compile server as the compile
    // settings say, and ends the message window's lines with the totals (the
    // message window's Continue).
    virtual void Compile();
    // Builds the export on the main or the alternative compile server and
    // reads its answer; false when that failed (its lines say why).
    virtual bool CompileOnServer(const std::string& exportPath, bool alternative);
    // Reads a whole build result stream into the device folders below
    // baseFolder, reporting into the message window; false when the stream
    // was refused or could not be stored whole (the lines say so).
    bool ReadResultStream(std::string_view bytes, const std::string& baseFolder);
    // The report text with the library's captions for its block references.
    std::string ExpandBlockReferences(std::string_view text);
    // Brings up the diagram of the object's owner with the object selected.
    virtual void ShowFoundBlock(TOneDirect* object);
    // Server Settings: the compile settings dialog, when the settings exist.
    void SSMenuItemClick();
    // Deletes the last compilation export; the message window's closing
    // calls it.
    void DeleteExportFile();
    void SetExportFile(const std::string& path) { ExportFile = path; }
    const std::string& GetExportFile() const { return ExportFile; }

    // The block clipboard of the diagrams' Copy, Cut and Paste.
    TBlockClipboard Clipboard;
    // Find, the lists preview, help and the desktop's file browser; the
    // simulation and the print of the active diagram.
    void FindItemClick();
    void PreviewListsItemClick();
    void HelpOnHelp1Execute() { ShowHelp("index"); }
    // Opens the help page of the topic in the desktop's viewer.
    void ShowHelp(const std::string& topic);
    // The item's page; "default" for no item.
    virtual void ShowLibFunctionHelp(const TLibFunction* item);
    void ShowHelpByName(const std::string& functionName);
    void ExplProjectsDirOpenClick();
    void ExplBlocksDirOpenClick();
    void Simu1Click();
    void PrintExecute();

    // The block library browser (libbrowser.cpp).
    // Fills LibTree anew: the library, the custom blocks folder, then the
    // user folders, each root inserted above the ones before.
    virtual void BuildLibraryTree();
    // Adds the folder's sub-folders and block descriptions below parent.
    // false when nothing was added: parent is then deleted.
    bool ScanLibraryFolder(const std::string& folder, QTreeWidgetItem* parent, bool custom);
    // The first item of that function in tree order; nullptr when none.
    TLibFunction* FindLibFunction(std::string_view function) const;
    // The pictures of the nearest folder above the item that has any, root
    // by root in tree order; both stay as they were when no folder has one.
    void FindFolderMetafiles(std::string_view function, TPictureHandle& metafile,
                             TPictureHandle& sMetafile) const;
    const TLibFunction* FindLibItem(std::string_view functionName) override;
    TPictureHandle FindFolderPicture(std::string_view functionName, bool selected) override;
    void RepaintPictures(TAlgoBlock& block) override;
    // The library item of the tree's selected node, which a drag from the
    // tree carries; nullptr for a folder or no selection.
    TLibFunction* SelectedLibFunction() const;
    void LibTreeMouseDown(QMouseEvent* event);
    void LibTreeCollapsed(QTreeWidgetItem* node);
    void LibTreeExpanded(QTreeWidgetItem* node);
    void LibPopUpPopup();
    void HelpItemClick();
    void DirsItemClick();
    void RemoveBlock1Click();
    // Add to Library for the active diagram window.
    void ToLibItemClick();
    // Stores a folder block in the library under a name the user picks:
    // a copy of its folder and a description beside it. false when
    // nothing was stored.
    bool AddToLibrary(TAlgoBlock& block);
    // The node under the last press on the tree, or nullptr.
    QTreeWidgetItem* LibNode = nullptr;
    // Pictures of the tree's nodes by number; root pictures are appended.
    std::vector<QIcon> TreeImageList;

    // Folder settings chosen in the folder dialog.
    void ProjectsDirectory1Click();
    void CustomBlocksDir1Click();

    // The model frees a block: no window may lead to it any more.
    void BlockFreed(TAlgoBlock& block) override;
    // A parameter or list is freed: the windows that show lists refill.
    void ListsChanged() override;
    // The screen's pixels per inch, as block files keep their page.
    int32_t ScreenPPI() override;

    // Offers to move a folder that lies in the installed tree; true when the
    // user had it moved to the default. dontAsk takes the dialog's answer.
    virtual bool OfferFolderMove(const std::string& folder, const std::string& defaultFolder,
                                 bool& dontAsk, TFolderKind kind);

    // The controls. Names are the window's own; each menu item is an action
    // shared with its toolbar button.
    QMenu* File1;
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QMenu* Recent;
    QAction* FileCloseItem;
    QAction* CloseAllItem;
    QAction* FileSaveItem;
    QAction* SaveAll1;
    QAction* FileSaveAsItem;
    QAction* ReloadItem;
    QAction* PrintReport1;
    QMenu* ExplWinItem;
    QAction* ExplProjectsDirOpen;
    QAction* ExplBlocksDirOpen;
    QAction* FileExitItem;
    QMenu* Edit1;
    QAction* CutItem;
    QAction* CopyItem;
    QAction* PasteItem;
    QAction* DeleteItem;
    QAction* FindItem;
    QAction* SSMenuItem;
    QAction* ProjectsDirectory1;
    QAction* CustomBlocksDir1;
    QMenu* ViewItem;
    QMenu* LangItem;
    QAction* ZoomInItem;
    QAction* ZoomOutItem;
    QAction* Workspace1;
    QAction* ViewLibraryItem;
    QMenu* BlockItem;
    QAction* BlockPropertiesItem;
    QAction* IOConnectionsItem;
    QAction* ToLibItem;
    QMenu* ProjectItem;
    QAction* DirsItem;
    QAction* PreviewListsItem;
    QAction* WritexItem;
    QAction* Simu1;
    QMenu* Window1;
    QAction* Cascade1;
    QAction* WindowTileItem;
    QAction* WindowTileItem2;
    QAction* WindowMinimizeItem;
    QAction* WindowArrangeItem;
    QMenu* Help1;
    QAction* Help2;
    QAction* HelpAboutItem;

    QMenu* LibPopUp;
    QAction* HelpItem;
    QAction* RefreshItem;
    QAction* HideItem;
    QAction* DirsItem1;
    QAction* RemoveBlock1;
    QMenu* ProjectsPopup;
    QAction* RefreshProjects;

    QToolBar* ToolBar2;
    QToolButton* OpenButton;
    QMenu* OpenDropDown;
    QComboBox* ScaleCombo;

    QSplitter* Splitter;
    QWidget* TreePanel;
    QTabWidget* LibFilesTab;
    QWidget* LibTab;
    QWidget* FilesTab;
    QWidget* ProjectsPage;
    QTreeWidget* LibTree;
    QTreeWidget* ChildrenTree;
    QTreeWidget* ProjectsList;
    QMdiArea* MdiArea = nullptr;
    QTimer* Timer1;
    // How long a compile on the server may wait; tests shorten it.
    THttpLimits CompileLimits;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Asks for the window to close once the current event has been handled.
    void Close();
    // The settings write failed: said once per run.
    void SettingsWriteFailed(const std::string& error);

    std::unique_ptr<TLibFunction> Function;
    // The open project's root block; owned by the project commands.
    TAlgoBlock* Block = nullptr;
    std::vector<std::string> UserDirs;
    std::string CommandStrOpt;
    std::unique_ptr<THTTPConfig> HttpConfig;
    std::unique_ptr<TPortability> Portability;
    std::unique_ptr<TMetaCollection> MetaCollection;
    std::string LastSaveDir;
    // Where the open and the save dialogs start.
    std::string OpenDialogDir;
    std::string SaveDialogDir;
    std::string ExportFile;
    std::unique_ptr<TLanguages> Languages;
    std::string Projects;
    std::string CustomBlocks;
    std::string SimuResourceLocation;
    bool DontAskProjects = false;
    bool DontAskCustom = false;

  private:
    // The body of Compile: the local road or the servers, then the totals.
    void BuildOnTheChosenRoad();
    // Project commands and windows.
    void ConnectProjectCommands();
    void ShowProjectPages(bool project);
    void FreeProject();
    void ZoomActive(float factor);
    QTreeWidgetItem* AddTreeNodes(TAlgoBlock* block, QTreeWidgetItem* parent);
    void ForgetTreeNodes(QTreeWidgetItem* node);
    std::unordered_map<const TAlgoBlock*, TMDIChild*> FBlockWindows;
    std::unordered_map<const TOneDirect*, QTreeWidgetItem*> FTreeNodes;
    void CreateLibraryBrowser();
    void SetNodeImage(QTreeWidgetItem* node, int32_t image);
    void AddLibraryRoot(const std::string& folder, bool library, bool custom);

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanels();
    void ConnectToolCommands();
    void FillWindowMenu();
    void TileWindows(Qt::Orientation orientation);
    void SetLanguageFiles(const TLang* lang);
    // Qt's own texts (file dialogs, standard buttons) in the language shown;
    // the language file names Qt's translation of it.
    std::unique_ptr<QTranslator> FQtTexts;
    // The tree panel's width as the user left it.
    int FTreeWidth = 150;
    // The workspace as last laid out, in the main window's coordinates.
    QRect FWorkspace;
    void ReadFolderSetting(std::string& folder, bool read, const std::string& defaultFolder,
                           bool& dontAsk, TFolderKind kind);

    TEditorFolders Folders;
    TLibIndex FLibIndex;
    // What the library scan left out for its names, and what the library
    // and the Projects page named last (see NameForeignFiles).
    std::vector<std::string> FForeignNames;
    std::vector<std::string> FForeignLibraryNamed;
    std::vector<std::string> FForeignProjects;
    QPointer<QMdiSubWindow> FActiveChild;
    bool FShown = false;
    bool FClosing = false;
    // While a compile runs, a close waits for its end.
    bool FCompiling = false;
    bool FCloseAfterCompile = false;
    bool FSettingsFailureShown = false;
    // Every settings file has been read: what the members hold may be written.
    bool FSettingsRead = false;
};

// The one main window of the program.
extern TMainForm* MainForm;

// The other forms, one instance each, in the order the program makes them,
// as windows of main.
void CreateForms(TMainForm* main);

// The command line as the program received it: the arguments joined by
// blanks.
std::string JoinCommandLine(int argc, char** argv);
// A command line longer than 2 characters that begins with a double quote
// loses its first and its last character (the last is not looked at).
std::string StripCommandQuotes(const std::string& commandLine);
