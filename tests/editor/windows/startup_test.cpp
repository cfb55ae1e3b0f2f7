// The editor's start-up and shut-down on folder fixtures: what a first start
// writes, the fallbacks of each settings file, the command line, a missing
// main project description and a refused quit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTabWidget>

#include "editor/settings/httpconfig.h"
#include "editor/settings/languages.h"
#include "editor/settings/portability.h"
#include "editor/settings/recentfiles.h"
#include "editor/windows/findform.h"
#include "editor/windows/listspreview.h"
#include "editor/windows/metas.h"
#include "model/libfunction.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/support/openwatch.h"

namespace fs = std::filesystem;

namespace {

// The folder settings a first start writes: four lines in text mode, the
// last without its line end.
std::string DefaultProjDir(const std::string& home) {
    // The lines are known by their position: projects folder, custom blocks folder, then the ask
    // flag of each in the same order.
    return home + "/Tovalik/Projects\r\n" + home + "/Tovalik/Custom\r\nask projects\r\nask custom";
}

// Looks the page up by its widget, since a hidden tab keeps its index. A page that is not in the
// tab widget has index -1 and counts as not shown.
bool TabShown(const TMainForm& form, QWidget* page) {
    return form.LibFilesTab->isTabVisible(form.LibFilesTab->indexOf(page));
}

TEST_F(TEditorTest, FirstStartMakesTheFoldersAndWritesEverySetting) {
    // With no configuration folder at the outset, each per-user file found below must come from
    // this start.
    ASSERT_FALSE(fs::exists(Temp / "config"));
    auto form = Start();
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_EQ(form->GetProjects(), Home() + "/Tovalik/Projects");
    EXPECT_EQ(form->GetCustomBlocks(), Home() + "/Tovalik/Custom");
    EXPECT_TRUE(fs::is_directory(form->GetProjects()));
    EXPECT_TRUE(fs::is_directory(form->GetCustomBlocks()));
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/projdir.conf")),
              Shown(DefaultProjDir(Home())));
    EXPECT_TRUE(fs::exists(PerUserConfig() + "/u-dirs.conf"));
    // The file is written even when there are no user folders to list; it is then empty, not
    // missing.
    EXPECT_EQ(fs::file_size(PerUserConfig() + "/u-dirs.conf"), 0u);
    // The defaults go through their objects into the per-user folder.
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/config-http.xml")),
              Shown("<?xml version='1.0' ?>\n<r>\n<Y>FALSE</Y>\n<R>80</R>\n<L>TRUE</L>\n"
                    "<D>TRUE</D></r>"));
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/config-lang.xml")),
              Shown("<?xml version='1.0' ?>\n<r>\n"
                    "<L>\n<N>English</N>\n<L>english.xml</L>\n<S>english.xml</S>\n<A>TRUE</A></L>\n"
                    "<L>\n<N>\xD0\xF3\xF1\xF1\xEA\xE8\xE9</N>\n<L>russian.xml</L>\n"
                    "<S>russian.xml</S>\n<A>FALSE</A></L></r>"));
    // Nothing is written into the installed tree.
    EXPECT_FALSE(fs::exists(ConfigData() + "/projdir.conf"));
    // The installed tree only supplies defaults: had the start written here, the choices of one
    // user would become the defaults of another.
    EXPECT_FALSE(fs::exists(ConfigData() + "/config-http.xml"));
    // The installed settings are all there to read.
    ASSERT_NE(form->GetFunction(), nullptr);
    EXPECT_EQ(form->GetFunction()->GetFunction(), "MAIN");
    ASSERT_NE(form->GetMetaCollection(), nullptr);
    EXPECT_NE(form->GetMetaCollection()->GetHead(3), nullptr);
    ASSERT_NE(form->GetPortability(), nullptr);
    EXPECT_TRUE(form->SSMenuItem->isEnabled());
    EXPECT_TRUE(form->LangItem->isEnabled());
    EXPECT_EQ(form->LangItem->actions().size(), 2);
}

TEST_F(TEditorTest, LaterStartsReadThePerUserSettings) {
    fs::create_directories(PerUserConfig());
    WriteWholeFile(PerUserConfig() + "/projdir.conf",
                   Temp / "mine\r\n" + Temp / "blocks\r\ndon't ask projects\r\nask custom");
    // The three lines end in three different ways: CR LF, LF alone and CR alone. Each must end a
    // folder name, with no stray character left on it.
    WriteWholeFile(PerUserConfig() + "/u-dirs.conf", "/lib/one\r\n/lib/two\n/lib/three\r");
    WriteWholeFile(PerUserConfig() + "/config-http.xml",
                   "<?xml version='1.0'?><r><H>builds.example</H></r>");
    auto form = Start();
    EXPECT_EQ(form->GetProjects(), Temp / "mine");
    EXPECT_EQ(form->GetCustomBlocks(), Temp / "blocks");
    EXPECT_TRUE(form->GetDontAskProjects());
    EXPECT_FALSE(form->GetDontAskCustom());
    EXPECT_EQ(form->GetUserDirs(), (std::vector<std::string>{"/lib/one", "/lib/two", "/lib/three"}));
    ASSERT_NE(form->GetHttpConfig(), nullptr);
    // The host is the only element in the file, which is enough for the settings to load; what is
    // absent, such as the local flag, does not make the file unreadable.
    EXPECT_EQ(form->GetHttpConfig()->GetHost(), "builds.example");
    EXPECT_FALSE(form->GetHttpConfig()->GetLocal());
    // Unchanged settings from the per-user folder are not written again.
    EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/config-http.xml"),
              "<?xml version='1.0'?><r><H>builds.example</H></r>");
    // Unlike the compile settings, this list is written back even though nobody changed it: the
    // mixed line ends have all become CR LF, and the last line has one too.
    EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/u-dirs.conf"),
              "/lib/one\r\n/lib/two\r\n/lib/three\r\n");
}

TEST_F(TEditorTest, WithoutAnyCompileSettingsServerSettingsIsDisabled) {
    // The per-user file does not exist yet, so removing the installed default takes away the last
    // source. The settings object is then null, its menu item is disabled and no file is made up
    // for it, while the folder settings are still written.
    fs::remove(ConfigData() + "/default-http.xml");
    auto form = Start();
    EXPECT_EQ(form->GetHttpConfig(), nullptr);
    EXPECT_FALSE(form->SSMenuItem->isEnabled());
    EXPECT_FALSE(fs::exists(PerUserConfig() + "/config-http.xml"));
    EXPECT_TRUE(fs::exists(PerUserConfig() + "/projdir.conf"));
}

TEST_F(TEditorTest, AnUnreadableCompileSettingsFileLeavesNone) {
    fs::create_directories(PerUserConfig());
    // "perhaps" is not a truth value, so reading fails. The installed default is still there but
    // is not used in its place: a per-user file that exists decides alone, even when it cannot be
    // read. The failure shows no box.
    WriteWholeFile(PerUserConfig() + "/config-http.xml", "<r><Y>perhaps</Y></r>");
    auto form = Start();
    EXPECT_EQ(form->GetHttpConfig(), nullptr);
    EXPECT_FALSE(form->SSMenuItem->isEnabled());
    EXPECT_TRUE(User.Shown.empty());
}

// Each look needs a head, a body and feet, and the first four looks must all load. One failure
// among them leaves no collection at all, while a fifth look that fails is passed over.
TEST_F(TEditorTest, PicturesNeedFourLooksThatLoad) {
    struct TCase {
        const char* Name;
        std::string Metas;
        bool Loaded;
    };
    const std::string look = "<M><H>block-head.svg</H><B>block-body.svg</B><F>block-feet.svg</F></M>";
    const TCase cases[] = {
        {"three entries", "<r>" + look + look + look + "</r>", false},
        {"four entries", "<r>" + look + look + look + look + "</r>", true},
        {"a fifth that does not load",
         "<r>" + look + look + look + look + "<M><H>gone.svg</H></M></r>", true},
        {"a missing picture",
         "<r>" + look + look + look + "<M><H>block-head.svg</H><B>gone.svg</B><F>x.svg</F></M></r>",
         false},
        {"no feet", "<r>" + look + look + look + "<M><H>block-head.svg</H><B>block-body.svg</B></M></r>",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteWholeFile(ConfigData() + "/metas.xml", c.Metas);
        // The pictures are read during the start-up, so every row needs a new window, made after
        // its metas.xml is written. The window is gone again at the end of the pass.
        auto form = Start();
        EXPECT_EQ(form->GetMetaCollection() != nullptr, c.Loaded);
    }
}

TEST_F(TEditorTest, AListWithoutActiveLanguageLeavesEnglish) {
    // The first entry has no A element and the second says FALSE, so neither is active. That
    // counts as having no list at all: the menu stays empty, the captions built into the program
    // remain and nothing is written for the user.
    WriteWholeFile(ConfigData() + "/default-lang.xml",
                   "<r><L><N>English</N><L>english.xml</L></L>"
                   "<L><N>Russian</N><L>russian.xml</L><A>FALSE</A></L></r>");
    auto form = Start();
    EXPECT_EQ(form->GetLanguages(), nullptr);
    EXPECT_FALSE(form->LangItem->isEnabled());
    EXPECT_TRUE(form->LangItem->actions().isEmpty());
    EXPECT_EQ(form->FileNewItem->text(), "New");
    EXPECT_EQ(form->windowTitle(), "TOVALIK Product Version");
    EXPECT_FALSE(fs::exists(PerUserConfig() + "/config-lang.xml"));
}

TEST_F(TEditorTest, ThePerUserLanguageListComesFirst) {
    fs::create_directories(PerUserConfig());
    // The installed default list is still in place, so the Russian caption below can only come
    // from this one. It also shows that "1" is taken as true in the A element, like the TRUE the
    // program itself writes.
    WriteWholeFile(PerUserConfig() + "/config-lang.xml",
                   "<r><L><N>English</N><L>english.xml</L></L>"
                   "<L><N>Russian</N><L>russian.xml</L><S>russian.xml</S><A>1</A></L></r>");
    auto form = Start();
    ASSERT_NE(form->GetLanguages(), nullptr);
    EXPECT_TRUE(form->LangItem->actions()[1]->isChecked());
    EXPECT_FALSE(form->LangItem->actions()[0]->isChecked());
    EXPECT_EQ(form->FileNewItem->text(), QString::fromUtf8("Новый"));
    // The list came from the per-user folder, but the file it names is looked for in the installed
    // configuration folder.
    EXPECT_EQ(form->GetSimuResourceLocation(), ConfigData() + "/russian.xml");
}

// The command line as the program receives it, and what the deferred step
// makes of it.
TEST_F(TEditorTest, CommandLineTable) {
    const std::string file = Temp / "Boiler.m.ab";
    // An empty file is enough: the rows turn on whether the stripped command line names a file
    // that exists, and the window's Opened list records the path it was asked for.
    WriteWholeFile(file, "");
    struct TCase {
        std::string CommandLine;
        std::string Stripped;
        bool Opens;
    };
    // A leading quote costs the text its first and its last character, whatever the last one is.
    // So "F" x, with F the file's path, becomes F followed by a quote and a blank, which names no
    // file, and nothing opens. A pair of quotes with nothing between them is left as it is.
    const TCase cases[] = {
        {"\"" + file + "\"", file, true},
        {file, file, true},
        {"\"\"", "\"\"", false},
        {"ab", "ab", false},
        {"\"" + file + "\" x", file + "\" ", false},
        {Temp / "missing.ab", Temp / "missing.ab", false},
        {"", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CommandLine);
        auto form = Start(c.CommandLine);
        EXPECT_EQ(form->GetCommandStrOpt(), c.Stripped);
        EXPECT_EQ(form->Opened, c.Opens ? std::vector<std::string>{c.Stripped}
                                        : std::vector<std::string>{});
        // The library and files pages belong to an open project, so they appear only in the rows
        // that open one; the projects page is there in all rows.
        EXPECT_EQ(TabShown(*form, form->LibTab), c.Opens);
        EXPECT_EQ(TabShown(*form, form->FilesTab), c.Opens);
        EXPECT_TRUE(TabShown(*form, form->ProjectsPage));
        if (!c.Opens) {
            EXPECT_EQ(form->LibFilesTab->currentWidget(), form->ProjectsPage);
        }
    }
}

// The forms are made at the start, before any command asks for one; two
// of them no command ever shows.
TEST_F(TEditorTest, TheStartMakesTheFormsNoCommandShows) {
    auto form = Start();
    EXPECT_NE(ExistingFindForm(), nullptr);
    EXPECT_NE(ExistingLists(), nullptr);
    const struct {
        const char* Name;
        const char* Caption;
    } rows[] = {{"LONForm", "LON"}, {"ReportQuivane", "Report Settings"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget* found = nullptr;
        // The search goes by object name over all top-level widgets, which include hidden ones. A
        // form that was never made leaves found null and fails the row.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == row.Name) found = widget;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->windowTitle().toStdString(), row.Caption);
        EXPECT_FALSE(found->isVisible());
    }
}

TEST(CommandLine, ArgumentsAreJoinedByBlanks) {
    // An unquoted split at the blank of "/home/a b/P.m.ab" delivers the path in two arguments,
    // each with one of the quotes. Joining them with one blank restores the path, and only then
    // can the quotes be stripped as a pair.
    char program[] = "tovalik", first[] = "\"/home/a", second[] = "b/P.m.ab\"";
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(JoinCommandLine(3, argv), "\"/home/a b/P.m.ab\"");
    EXPECT_EQ(StripCommandQuotes(JoinCommandLine(3, argv)), "/home/a b/P.m.ab");
    // The program's own name is never part of the result, so a start without arguments gives an
    // empty command line.
    EXPECT_EQ(JoinCommandLine(1, argv), "");
}

TEST_F(TEditorTest, WithoutMainDescriptionOneBoxAndTheProgramEnds) {
    fs::remove(ProgramFolder() + "/MAIN.alg");
    const std::string file = Temp / "Boiler.m.ab";
    // The file exists and would be opened by a normal start; that Opened stays empty below is due
    // to the missing description alone.
    WriteWholeFile(file, "");
    auto form = Start(file);
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "File not found 'MAIN.alg'");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(User.Shown[0].Buttons, mbOK);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Opened.empty());
    // The rest of the start-up ran: the settings are written.
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/projdir.conf")),
              Shown(DefaultProjDir(Home())));
}

TEST_F(TEditorTest, AnUnreadableMainDescriptionEndsTheProgramToo) {
    // The string is never closed, so the file is found but cannot be parsed. The box must tell
    // this apart from a file that is not there.
    WriteWholeFile(ProgramFolder() + "/MAIN.alg", "CAPTION = \"unclosed;\n");
    auto form = Start();
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Invalid file format 'MAIN.alg'");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TEditorTest, QuitRefusedByTheProjectKeepsTheProgramRunning) {
    auto form = Start();
    // MayClose is the answer the test window gives when asked whether it can close, in place of a
    // question about a changed project.
    form->MayClose = false;
    form->FileExitItem->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // A refusal must also take back the closing state, or the window would go on running as one
    // that is about to end. The second Exit below shows that quitting still works afterwards.
    EXPECT_FALSE(form->IsClosing());
    form->MayClose = true;
    form->FileExitItem->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TEditorTest, DestructionWritesTheSettingsOnceMore) {
    auto form = Start();
    // A choice made while the program runs is what the last write keeps.
    ASSERT_EQ(form->LangItem->actions().size(), 2);
    form->LangItem->actions()[1]->trigger();
    // Both files are removed after the language was chosen, so whatever is found later was written
    // by the destructor and not by the start or by the choice itself.
    fs::remove(PerUserConfig() + "/projdir.conf");
    fs::remove(PerUserConfig() + "/config-lang.xml");
    form.reset();
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/projdir.conf")),
              Shown(DefaultProjDir(Home())));
    // Only the A elements differ from what a first start writes: English is now FALSE and the
    // second language TRUE, so exactly one entry stays active.
    EXPECT_EQ(
        Shown(ReadWholeFile(PerUserConfig() + "/config-lang.xml")),
        Shown("<?xml version='1.0' ?>\n<r>\n"
              "<L>\n<N>English</N>\n<L>english.xml</L>\n<S>english.xml</S>\n<A>FALSE</A></L>\n"
              "<L>\n<N>\xD0\xF3\xF1\xF1\xEA\xE8\xE9</N>\n<L>russian.xml</L>\n"
              "<S>russian.xml</S>\n<A>TRUE</A></L></r>"));
}

TEST_F(TEditorTest, FoldersInTheInstalledTreeAreOfferedAMove) {
    const std::string inside = ProgramFolder() + "/Projects";
    // This path begins with the same characters as the installed root but lies outside it: for a
    // root "/t/inst" it is "/t/instx/Projects". A comparison of plain text prefixes would wrongly
    // take it for a folder inside.
    const std::string beside = Installed() + "x/Projects";
    // The documents folder of the rows that say so lies in the program
    // folder, and with it the default projects folder.
    const std::string documents = ProgramFolder() + "/docs";
    const std::string defaultProjects = documents + "/Tovalik/Projects";
    struct TCase {
        std::string Projects;
        const char* Flag;
        bool Offered;
        bool Moves;
        bool DocumentsInside = false;
    };
    // The flag is matched with its case: "Don't ask projects" is not the known text, so the offer
    // is still made. In the last row the default lies in the program folder as well, yet a move is
    // offered, because the default is neither the same folder nor inside or around the one in use.
    const TCase cases[] = {
        {inside, "ask projects", true, false},
        {inside, "ask projects", true, true},
        {inside, "don't ask projects", false, false},
        {inside, "Don't ask projects", true, false},
        {Installed() + "/make/Projects", "ask projects", true, false},
        // The root of the installed tree may be any folder, home included:
        // what lies beside the installed folders is the user's.
        {Installed(), "ask projects", false, false},
        {Installed() + "/Projects", "ask projects", false, false},
        {beside, "ask projects", false, false},
        // Nowhere to move to: the default itself, a folder in it, one that
        // holds it.
        {defaultProjects, "ask projects", false, false, true},
        {defaultProjects + "/a", "ask projects", false, false, true},
        {documents, "ask projects", false, false, true},
        {inside, "ask projects", true, false, true},
    };
    fs::create_directories(PerUserConfig());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Projects + " / " + c.Flag);
        // Written anew for each row, since the window of the row before wrote its own folders and
        // flag to this file.
        WriteWholeFile(PerUserConfig() + "/projdir.conf",
                       c.Projects + "\r\n" + Home() + "/c\r\n" + c.Flag + "\r\nask custom");
        if (c.DocumentsInside)
            WriteWholeFile(Temp / "config/user-dirs.dirs",
                           "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
        else
            fs::remove(Temp / "config/user-dirs.dirs");
        // The window is made here and not by Start because the answers to the offer must be set
        // before Show, during which the offer is made.
        auto form = std::make_unique<TTestMainForm>(Folders(), "");
        form->OfferMoves = c.Moves;
        form->OfferSetsDontAsk = true;
        Show(*form);
        // The assertion must stop the test on a wrong count, as the checks below read the first
        // offer.
        ASSERT_EQ(form->Offers.size(), c.Offered ? 1u : 0u);
        if (c.Offered) {
            EXPECT_EQ(form->Offers[0].Folder, c.Projects);
            EXPECT_EQ(form->Offers[0].Kind, TFolderKind::Projects);
            // The dialog's check box is what the settings keep.
            EXPECT_TRUE(form->GetDontAskProjects());
        }
        // Only the second row accepts, and its documents folder is not redirected, so the target
        // is the default below the home folder. Declining leaves the folder as it was set.
        EXPECT_EQ(form->GetProjects(), c.Moves ? Home() + "/Tovalik/Projects" : c.Projects);
        // The window goes first, because its destructor still writes the settings. The folders are
        // then removed so that the next row does not find any that this one created.
        form.reset();
        for (const std::string& made : {inside, beside, documents, Installed() + "/make",
                                        Installed() + "/Projects"})
            fs::remove_all(made);
    }
}

TEST_F(TEditorTest, ASettingsWriteThatFailsIsReportedOncePerRun) {
    // A folder in the place of a file makes writing fail whatever rights the user running the test
    // has. Two of the settings files fail this way, yet only one box may appear.
    fs::create_directories(PerUserConfig() + "/u-dirs.conf");
    fs::create_directories(PerUserConfig() + "/projdir.conf");
    auto form = Start();
    ASSERT_EQ(User.Shown.size(), 1u) << User.Shown.back().Text;
    EXPECT_NE(User.Shown[0].Text.find("The settings could not be saved"), std::string::npos)
        << User.Shown[0].Text;
    EXPECT_NE(User.Shown[0].Text.find("u-dirs.conf"), std::string::npos);
    // The destructor writes the settings again and fails again, but the report was already made in
    // this run, so the count stays at one.
    form.reset();
    EXPECT_EQ(User.Shown.size(), 1u);
    // The files that could be written were written.
    EXPECT_TRUE(fs::exists(PerUserConfig() + "/config-lang.xml"));
}

// A window that did not read the settings has none to write: its end
// leaves the user's files as they were, whether the start-up never ran or
// stopped half-way.
TEST_F(TEditorTest, AWindowThatNeverReadTheSettingsWritesNone) {
    const std::string projDir =
        Temp / "mine\r\n" + Temp / "blocks\r\ndon't ask projects\r\nask custom";
    const std::string userDirs = "/lib/one\r\n/lib/two\r\n";
    const struct {
        const char* Name;
        bool Shown;
    } rows[] = {{"forms made, never shown", false},
                {"an exception after the folder settings", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Both rows start from the same two files and nothing else; leftovers of the first row
        // could hide or fake a write in the second.
        fs::remove_all(Temp / "config");
        fs::create_directories(PerUserConfig());
        WriteWholeFile(PerUserConfig() + "/projdir.conf", projDir);
        WriteWholeFile(PerUserConfig() + "/u-dirs.conf", userDirs);
        // The window and its forms are made step by step here, so that the first row can end
        // before anything is shown and the start-up has run.
        auto form = std::make_unique<TTestMainForm>(Folders(), "");
        MainForm = form.get();
        CreateForms(form.get());
        if (row.Shown) {
            // The box of a missing main description fails: the start-up
            // stops before it reads the user folders.
            fs::remove(ProgramFolder() + "/MAIN.alg");
            bool thrown = false;
            // The hook throws only at the first box, so later boxes pass. It must throw from
            // inside the start-up to leave the window with some settings read and others not.
            User.WhileShown = [&thrown] {
                if (thrown) return;
                thrown = true;
                throw std::runtime_error("out of window handles");
            };
            form->show();
            QCoreApplication::processEvents();
            // The hook refers to a local variable of this block and must be gone before that
            // variable is.
            User.WhileShown = nullptr;
            ASSERT_TRUE(thrown);
            // The start-up did get as far as the folder settings. Even so, the destructor must not
            // write: with the user folders unread, it would replace the user's list with an empty
            // one.
            EXPECT_EQ(form->GetProjects(), Temp / "mine") << "the folder settings were read";
        }
        form.reset();
        EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/projdir.conf")), Shown(projDir));
        EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/u-dirs.conf")), Shown(userDirs));
        // Missing files must stay missing too: no defaults are written for settings that were not
        // read.
        EXPECT_FALSE(fs::exists(PerUserConfig() + "/config-lang.xml"));
        EXPECT_FALSE(fs::exists(PerUserConfig() + "/config-http.xml"));
    }
}

// Folders of any length are the user's choice: read, kept and written back.
TEST_F(TEditorTest, FoldersOfAnyLengthAreKept) {
    // Each name has 200 characters, within the usual limit of 255 for a single name, while the
    // whole path passes 600. What is tested is thus the length of the path, not a name the file
    // system would refuse.
    const std::string deep = Temp / (std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                     std::string(200, 'c'));
    const std::string projects = deep + "/Projects";
    const std::string custom = deep + "/Custom";
    ASSERT_GT(projects.size(), 600u);
    fs::create_directories(PerUserConfig());
    const std::string conf = projects + "\r\n" + custom + "\r\nask projects\r\nask custom";
    WriteWholeFile(PerUserConfig() + "/projdir.conf", conf);
    auto form = Start();
    EXPECT_EQ(form->GetProjects(), projects);
    EXPECT_EQ(form->GetCustomBlocks(), custom);
    EXPECT_TRUE(fs::is_directory(projects));
    EXPECT_TRUE(fs::is_directory(custom));
    EXPECT_TRUE(form->Offers.empty());
    EXPECT_EQ(Shown(ReadWholeFile(PerUserConfig() + "/projdir.conf")), Shown(conf));
}

// Opens each pipe for writing whenever a reader waits for it, which lets
// that reader go on; counts the readers it found. A start-up that waits on
// a pipe so fails instead of hanging.
class TPipeWatch {
  public:
    explicit TPipeWatch(std::vector<std::string> pipes)
        : FWorker([this, pipes] {
              while (!FDone) {
                  for (const std::string& pipe : pipes) {
                      // Opening a pipe for writing without waiting fails unless a reader has it
                      // open, so a descriptor means that someone is reading or waiting to. Closing
                      // it at once leaves that reader without a writer: it sees the end of the
                      // file and goes on. Without the create flag, a missing file is left missing.
                      int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd < 0) continue;
                      // The settings written may have taken the pipe's place.
                      struct stat status {};
                      if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) ++Readers;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    // The flag must be set before the join, or the worker would never end; a thread destroyed
    // without being joined would end the whole program.
    ~TPipeWatch() {
        FDone = true;
        FWorker.join();
    }
    std::atomic<int> Readers = 0;

  private:
    // Declared before the thread, as is Readers, so that both are initialised when the worker
    // starts to use them.
    std::atomic<bool> FDone = false;
    std::thread FWorker;
};

// Settings files that are pipes are never opened: the start-up neither
// waits for a writer nor takes what one writes, and their settings take the
// defaults. The pipe watch lets a start-up that waits go on; the open watch
// sees even an open that does not wait.
TEST_F(TEditorTest, SettingsFilesThatArePipesDoNotHoldTheStartUp) {
    fs::create_directories(PerUserConfig());
    std::vector<std::string> pipes;
    for (const char* name : {"projdir.conf", "u-dirs.conf", "config-lang.xml", "config-http.xml"}) {
        pipes.push_back(PerUserConfig() + "/" + name);
        ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0600), 0) << name;
    }
    // The desktop's recently used files, read for Open Recent.
    pipes.push_back(RecentListPath());
    fs::create_directories(fs::path(pipes.back()).parent_path());
    ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0600), 0) << pipes.back();
    // Declared outside the block so that the window outlives both watches and can be examined
    // after they have stopped.
    std::unique_ptr<TTestMainForm> form;
    {
        // Both watches must be running before the start-up begins and end right after it, so that
        // they cover the start-up and not the window's later end.
        TOpenWatch opens(pipes);
        TPipeWatch watch(pipes);
        form = Start();
        // This count alone would not do: the worker looks only every few milliseconds and can miss
        // a reader that opens without waiting and leaves at once. The open watch covers that case.
        EXPECT_EQ(watch.Readers, 0) << "the start-up waited on a pipe";
        EXPECT_EQ(opens.Opened(), std::vector<std::string>{}) << "the start-up opened a pipe";
    }
    EXPECT_EQ(form->GetProjects(), Home() + "/Tovalik/Projects");
    EXPECT_TRUE(form->GetUserDirs().empty());
    // A pipe in the place of the list counts as no per-user file, so the installed default
    // applies, unlike a file that exists but cannot be parsed.
    ASSERT_NE(form->GetLanguages(), nullptr);
    EXPECT_EQ(form->FileNewItem->text(), "New");
    ASSERT_NE(form->GetHttpConfig(), nullptr);
}

}  // namespace
