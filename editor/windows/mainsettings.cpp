// The main window's settings files and its languages.
#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>

#include <memory>

#include "editor/settings/dirsconf.h"
#include "editor/settings/httpconfig.h"
#include "editor/settings/languages.h"
#include "editor/settings/portability.h"
#include "editor/windows/childwin.h"
#include "editor/windows/mainform.h"
#include "editor/windows/metas.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"
#include "xml/xmlreader.h"

namespace {

// The settings object read from the file's root element; nullptr (the object
// freed) when the file does not read or the object refuses it.
template <class T>
std::unique_ptr<T> ReadSettingsFile(const std::string& path, T* object) {
    // The object is owned from here on, so each way out of the function either returns it or frees
    // it.
    std::unique_ptr<T> result(object);
    TXMLElement* root = TXMLElement::ReadFile(path);
    // A file that does not read gives a null root, and the test keeps ReadElement from being
    // called with it.
    bool read = root && result->ReadElement(root);
    // The element tree goes whatever the outcome, so the settings object must hold no pointer into
    // it.
    TXMLElement::Free(root);
    if (!read) result.reset();
    return result;
}

const char* const kProjDirConf = "projdir.conf";
const char* const kUserDirsConf = "u-dirs.conf";
const char* const kLangConfig = "config-lang.xml";
const char* const kHttpConfig = "config-http.xml";

}  // namespace

// An empty name means there is no per-user folder; it is tested first so that CreateFolderTree
// never gets it.
bool TMainForm::CreateConfigFolder() {
    std::string folder = Folders.PerUserConfig();
    return !folder.empty() && CreateFolderTree(folder);
}

// One save can fail for several files, but only the first failure is shown. The flag is set before
// the box opens, so a failure reported while it is up adds no second box.
void TMainForm::SettingsWriteFailed(const std::string& error) {
    if (FSettingsFailureShown) return;
    FSettingsFailureShown = true;
    UserAsk().MessageBox(
        I18N.Translate("The settings could not be saved") + "\n" + ShownPath(error),
        TMsgDlgType::mtError, mbOK);
}

// A folder the file did not give becomes the default. One that was read stays, unless it lies
// under the program files and the user agrees to the move; only a move that succeeded changes the
// setting.
void TMainForm::ReadFolderSetting(std::string& folder, bool read, const std::string& defaultFolder,
                                  bool& dontAsk, TFolderKind kind) {
    if (!read)
        folder = defaultFolder;
    // A folder that is the default, holds it or lies in it has nowhere to
    // move to.
    else if (IsUnderProgramFiles(folder) && !FoldersOverlap(folder, defaultFolder) &&
             !dontAsk && OfferFolderMove(folder, defaultFolder, dontAsk, kind))
        folder = defaultFolder;
}

void TMainForm::ReadProjDirConf() {
    TProjDirConf conf;
    // The flags go in first because they are copied back below whether or not the file was read; a
    // flag the reader leaves alone keeps its value.
    conf.DontAskProjects = DontAskProjects;
    conf.DontAskCustom = DontAskCustom;
    ::ReadProjDirConf(GetConfigFolder() + "/" + kProjDirConf, conf);
    Projects = conf.Projects;
    CustomBlocks = conf.CustomBlocks;
    DontAskProjects = conf.DontAskProjects;
    DontAskCustom = conf.DontAskCustom;
    // This comes after the flags are copied back: the offer writes the user's answer into the same
    // member, and a later copy would undo it.
    ReadFolderSetting(Projects, conf.ProjectsRead, Folders.DefaultProjects(), DontAskProjects,
                      TFolderKind::Projects);
    ReadFolderSetting(CustomBlocks, conf.CustomBlocksRead, Folders.DefaultCustom(), DontAskCustom,
                      TFolderKind::CustomBlocks);
    // A folder that cannot be made shows when it is used.
    CreateFolderTree(Projects);
    CreateFolderTree(CustomBlocks);
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no arguments.
void TMainForm::WriteProjDirConf() {
    TProjDirConf conf;
    conf.Projects = Projects;
    conf.CustomBlocks = CustomBlocks;
    conf.DontAskProjects = DontAskProjects;
    conf.DontAskCustom = DontAskCustom;
    std::string error;
    if (!::WriteProjDirConf(GetConfigFolder() + "/" + kProjDirConf, conf, &error))
        SettingsWriteFailed(error);
}

void TMainForm::ReadUserDirs() {
    UserDirs = ::ReadUserDirs(GetConfigFolder() + "/" + kUserDirsConf);
}

void TMainForm::WriteUserDirs() {
    std::string error;
    if (!::WriteUserDirs(GetConfigFolder() + "/" + kUserDirsConf, UserDirs, &error))
        SettingsWriteFailed(error);
}

void TMainForm::ReadHttpConfig() {
    HttpConfig.reset();
    std::string path = GetConfigFolder() + "/" + kHttpConfig;
    // Only a missing user file falls back to the installed default. One that is there but does not
    // read leaves HttpConfig null, which disables the menu item and makes WriteHttpConfig leave
    // that file alone.
    if (!FileExists(path)) path = Folders.InstalledData() + "/default-http.xml";
    if (FileExists(path)) HttpConfig = ReadSettingsFile(path, THTTPConfig::Create());
    SSMenuItem->setEnabled(HttpConfig != nullptr);
}

void TMainForm::WriteHttpConfig() {
    if (!HttpConfig) return;
    std::string path = GetConfigFolder() + "/" + kHttpConfig;
    // Unchanged settings are still written when the user has no file yet, so the first save after
    // reading the installed default creates the user's copy.
    if (!HttpConfig->GetModified() && FileExists(path)) return;
    std::string error;
    if (!HttpConfig->WriteFile(path, TFileMode::Binary, &error)) SettingsWriteFailed(error);
}

// Unlike the HTTP settings, the language list is written at each save, with no test for changes.
void TMainForm::WriteLangConfig() {
    if (!Languages) return;
    std::string error;
    if (!Languages->WriteFile(GetConfigFolder() + "/" + kLangConfig, TFileMode::Binary, &error))
        SettingsWriteFailed(error);
}

// The file name itself passes through translation, so a language can bring its own file. The
// translation must be loaded before this runs, and SwitchLanguage calls it again after a change.
void TMainForm::ReadPortConfig() {
    Portability.reset();
    std::string path =
        Folders.InstalledData() + "/" + TextToPath(I18N.Translate("config-port.xml"));
    if (FileExists(path)) Portability = ReadSettingsFile(path, TPortability::Create());
}

// The program folder is handed over at creation because the collection loads its pictures while it
// is being read.
void TMainForm::ReadMetas() {
    MetaCollection.reset();
    std::string path = Folders.InstalledData() + "/metas.xml";
    if (FileExists(path))
        MetaCollection = ReadSettingsFile(path, TMetaCollection::Create(Folders.Program));
}

void TMainForm::SaveSettings() {
    // Members not yet read hold no one's settings: written, they would
    // replace the user's.
    if (!FSettingsRead) return;
    // The writers below put their files into this folder, so it has to exist first. Each of them
    // reports its own failure and does not stop the next.
    if (!CreateConfigFolder()) {
        SettingsWriteFailed(I18N.Translate("Cannot create the folder") + " '" +
                            Folders.PerUserConfig() + "'");
        return;
    }
    WriteHttpConfig();
    WriteUserDirs();
    WriteProjDirConf();
    WriteLangConfig();
}

// The language menu's actions keep pointers into the freed list. SwitchLanguage tests Languages
// before it uses such a pointer, so a click after this only disables the menu.
void TMainForm::FreeSettings() {
    HttpConfig.reset();
    Languages.reset();
}

void TMainForm::ReadLanguages() {
    std::string path = GetConfigFolder() + "/" + kLangConfig;
    if (!FileExists(path)) path = Folders.InstalledData() + "/default-lang.xml";
    Languages.reset();
    if (FileExists(path)) Languages = ReadSettingsFile(path, TLanguages::Create());
    // The old actions carry pointers into the list just freed, so they go before new ones are
    // made.
    LangItem->clear();
    if (!Languages) {
        LangItem->setEnabled(false);
        return;
    }
    // Actions are added in the order of the list; SwitchLanguage relies on action i standing for
    // language i.
    for (int32_t i = 0; i < Languages->GetCount(); ++i) {
        TLang* lang = Languages->GetItem(i);
        QAction* item = LangItem->addAction(FromCodePage(lang->GetName() ? lang->GetName() : ""));
        item->setCheckable(true);
        item->setChecked(lang->IsActive());
        // The action borrows the TLang, which stays owned by Languages.
        item->setData(QVariant::fromValue(static_cast<void*>(lang)));
        connect(item, &QAction::triggered, this, [this, item] { SwitchLanguage(item); });
    }
    SetLanguageFiles(Languages->GetActive());
}

// Loads the language's translation and notes its simulator file.
void TMainForm::SetLanguageFiles(const TLang* lang) {
    std::string data = Folders.InstalledData() + "/";
    // A language that names no simulator file leaves the previous location in force.
    if (lang->GetSimu()) SimuResourceLocation = data + TextToPath(lang->GetSimu());
    std::string location = data + TextToPath(lang->GetLocation() ? lang->GetLocation() : "");
    I18N.Load(location.c_str());
    InstallQtTexts(FQtTexts);
}

void TMainForm::SwitchLanguage(QAction* item) {
    auto* lang = static_cast<TLang*>(item->data().value<void*>());
    // The click toggled the check mark; the list says what was checked.
    if (lang && Languages && lang == Languages->GetActive()) {
        item->setChecked(true);
        return;
    }
    if (!Languages || !lang) {
        LangItem->setEnabled(false);
        return;
    }
    Languages->SetActive(lang);
    const QList<QAction*> items = LangItem->actions();
    // Each mark is set from the list, which also clears the one of the language left behind. The
    // loop stops at the shorter of list and menu.
    for (int32_t i = 0; i < Languages->GetCount() && i < int32_t(items.size()); ++i)
        items[i]->setChecked(Languages->GetItem(i)->IsActive());
    // The translation is loaded before the steps below, since captions, hints, the trees and the
    // portability file's name are to come out in the new language.
    SetLanguageFiles(lang);
    SetCaptions();
    SetHints();
    BuildLibraryTree();
    LoadMainFunction();
    ReadPortConfig();
    if (!Block) return;
    // Captions and pictures of the blocks pass through translation: the
    // diagrams let go of them, the tree forgets its captions, and the
    // windows give their blocks pictures and handlers again.
    const std::vector<TMDIChild*> windows = DiagramWindows();
    for (TMDIChild* window : windows) window->EraseDiagram();
    Block->ClearCaptionCache();
    for (TMDIChild* window : windows) window->HookChildren();
}

// The chooser writes straight into Projects, and only when confirmed. The choice is saved at once,
// then the project list is rebuilt from the new folder.
void TMainForm::ProjectsDirectory1Click() {
    if (!OpenDirForm().Execute(Projects)) return;
    SaveSettings();
    ListProjects();
}

// Works like the projects folder, but the custom blocks show in the library tree, so that is what
// is rebuilt.
void TMainForm::CustomBlocksDir1Click() {
    if (!OpenDirForm().Execute(CustomBlocks)) return;
    SaveSettings();
    BuildLibraryTree();
}
