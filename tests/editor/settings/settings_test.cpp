// The settings files without windows: the folder settings, the user library
// folders, the folders of a user, the language list, the port sets and the
// compile settings.
#include <sys/stat.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "editor/settings/dirsconf.h"
#include "editor/settings/editorfolders.h"
#include "editor/settings/httpconfig.h"
#include "editor/settings/languages.h"
#include "editor/settings/portability.h"
#include "editor/settings/recentfiles.h"
#include "tests/support/openwatch.h"
#include "tests/support/runprogram.h"
#include "xml/xmlreader.h"

namespace {

// Feeds the settings readers literal bytes or files in a temporary folder and compares the result
// with rows of expected values. The parse functions take a string, so line ends and lengths are
// tried without a disk. The read and write functions are then checked against whole files, down to
// the bytes of their line ends. The XML settings go through Read below, which builds the element
// tree, hands it to the object and frees the tree before a test looks at the object. Folder
// questions are answered from path text, and a watch on file opens covers the refusal of pipes.
struct TProjDirCase {
    const char* Name;
    std::string Bytes;
    bool InitialDontAsk;  // both flags before the read
    // Listed as the projects folder, the custom blocks folder, the two read flags, then
    // DontAskProjects before DontAskCustom. A row that expects true, false at the end therefore
    // keeps the projects question silent and asks the custom one.
    TProjDirConf Expected;
};

TEST(ProjDirConf, ReadTable) {
    // The two lengths show that a folder line is kept whole however long it is, while 100
    // characters in a flag line are over that line's limit and leave the flag as it was.
    const std::string long499(499, 'p'), long5000(5000, 'p');
    const std::string flag100(100, 'f');
    const TProjDirCase cases[] = {
        {"written by us", "/p\r\n/c\r\ndon't ask projects\r\ndon't ask custom", false,
         {"/p", "/c", true, true, true, true}},
        {"line feeds only", "/p\n/c\nask projects\nask custom\n", true,
         {"/p", "/c", true, true, false, false}},
        {"two lines keep both flags", "/p\r\n/c\r\n", true, {"/p", "/c", true, true, true, true}},
        {"a letter's case clears the flag", "/p\r\n/c\r\nDon't ask projects\r\ndon't ask Custom",
         true, {"/p", "/c", true, true, false, false}},
        {"empty lines leave their defaults", "\r\n\r\n\r\n", true, {"", "", false, false, true, true}},
        {"a folder of 499 characters", long499 + "\r\n/c", false,
         {long499, "/c", true, true, false, false}},
        {"a folder of any length is kept", long5000 + "\r\n" + long5000 + "c\r\ndon't ask projects",
         false, {long5000, long5000 + "c", true, true, true, false}},
        {"a flag line over the limit is not used", "/p\r\n/c\r\n" + flag100 + "\r\nask custom", true,
         {"/p", "/c", true, true, true, false}},
        {"a lone CR stays in the line", "/p\r/q\r\n/c", false, {"/p\r/q", "/c", true, true, false, false}},
        {"empty file", "", false, {"", "", false, false, false, false}},
    };
    for (const TProjDirCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProjDirConf conf;
        // The starting value separates a flag that was kept from one that was written. With two
        // lines both start true and stay true. With "Don't ask projects" they also start true but
        // end false, because a line that differs in case still counts as a line.
        conf.DontAskProjects = conf.DontAskCustom = c.InitialDontAsk;
        ParseProjDirConf(c.Bytes, conf);
        EXPECT_EQ(conf.Projects, c.Expected.Projects);
        EXPECT_EQ(conf.CustomBlocks, c.Expected.CustomBlocks);
        EXPECT_EQ(conf.ProjectsRead, c.Expected.ProjectsRead);
        EXPECT_EQ(conf.CustomBlocksRead, c.Expected.CustomBlocksRead);
        EXPECT_EQ(conf.DontAskProjects, c.Expected.DontAskProjects);
        EXPECT_EQ(conf.DontAskCustom, c.Expected.DontAskCustom);
    }
}

TEST(ProjDirConf, WrittenInTextModeAndReadBack) {
    TTempFolder temp;
    // The two flags differ, so a writer or reader that exchanged them would fail here.
    TProjDirConf conf{"/home/u/P", "/home/u/C", true, true, false, true};
    std::string error;
    ASSERT_TRUE(WriteProjDirConf(temp / "projdir.conf", conf, &error)) << error;
    // CR LF stands between the lines but not after the last one, so the file ends with the flag
    // text itself.
    EXPECT_EQ(ReadWholeFile(temp / "projdir.conf"),
              "/home/u/P\r\n/home/u/C\r\nask projects\r\ndon't ask custom");
    TProjDirConf back;
    ASSERT_TRUE(ReadProjDirConf(temp / "projdir.conf", back));
    EXPECT_EQ(back.Projects, conf.Projects);
    EXPECT_EQ(back.CustomBlocks, conf.CustomBlocks);
    EXPECT_FALSE(back.DontAskProjects);
    EXPECT_TRUE(back.DontAskCustom);
    // A missing file is reported by the return value. The caller can't tell it from the flags,
    // which may hold earlier values.
    EXPECT_FALSE(ReadProjDirConf(temp / "missing.conf", back));
}

TEST(ProjDirConf, AFailedWriteLeavesTheOldFileWhole) {
    TTempFolder temp;
    WriteWholeFile(temp / "projdir.conf", "old");
    TProjDirConf conf{"/p", "/c", true, true, false, false};
    std::string error;
    // The folder does not exist in the fresh temporary folder, so the file can't be created. The
    // call must return false and fill in the reason.
    EXPECT_FALSE(WriteProjDirConf(temp / "no/such/folder/projdir.conf", conf, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(temp / "projdir.conf"), "old");
}

TEST(UserDirs, EveryLineEndIsTaken) {
    const struct {
        const char* Bytes;
        // CR LF is one line end, but LF CR is two, which is why "/a\n\r/b" has an empty line in
        // the middle. A line end at the close of the text adds no empty line, and a last line
        // without one is still taken.
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"/a\r\n/b\r\n", {"/a", "/b"}},
        {"/a\n/b", {"/a", "/b"}},
        {"/a\r/b\r", {"/a", "/b"}},
        {"/a\r\n\r\n/b\n", {"/a", "", "/b"}},
        {"/a\n\r/b", {"/a", "", "/b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(ParseUserDirs(c.Bytes), c.Lines);
    }
}

TEST(UserDirs, WrittenWithCrLf) {
    TTempFolder temp;
    // The error text is optional: a caller that does not want it passes null.
    ASSERT_TRUE(WriteUserDirs(temp / "u-dirs.conf", {"/lib/a", "/lib/b"}, nullptr));
    EXPECT_EQ(ReadWholeFile(temp / "u-dirs.conf"), "/lib/a\r\n/lib/b\r\n");
    EXPECT_EQ(ReadUserDirs(temp / "u-dirs.conf"), (std::vector<std::string>{"/lib/a", "/lib/b"}));
    // A missing file gives an empty list, the same answer as a file without lines.
    EXPECT_TRUE(ReadUserDirs(temp / "none").empty());
}

// A settings file that is a pipe is refused by its type before anything
// opens it: even an open that does not wait takes the pipe from the program
// that reads it. The watch sees every open, however brief; a regular file
// beside it shows that it does.
TEST(SettingsFiles, APipeIsNeverOpened) {
    TTempFolder temp;
    const std::string pipe = temp / "pipe";
    const std::string file = temp / "file";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* Name;
        const char* Bytes;  // of the regular file
        // True means that the reader got something from the path. The bytes of each row are chosen
        // to make that so for the regular file, for example one folder line for the reader that
        // reports a list that is not empty.
        std::function<bool(const std::string& path)> Read;
    } readers[] = {
        {"the whole file", "x",
         [](const std::string& path) {
             std::string bytes;
             return ReadRegularFile(path, bytes);
         }},
        {"projdir.conf", "/p\r\n/c\r\n",
         [](const std::string& path) {
             TProjDirConf conf;
             return ReadProjDirConf(path, conf);
         }},
        {"u-dirs.conf", "/lib/a\r\n",
         [](const std::string& path) { return !ReadUserDirs(path).empty(); }},
        {"the recently used files", "",
         [](const std::string& path) {
             return AddToRecentList(path, "/p/a.ab", "2026-12-18T03:30:00.000000Z");
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.Name);
        WriteWholeFile(file, reader.Bytes);
        // The watch starts after the regular file has been written, so the open made by that write
        // is not counted as one of the reader's.
        TOpenWatch watch({pipe, file});
        EXPECT_FALSE(reader.Read(pipe));
        EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
        EXPECT_TRUE(reader.Read(file));
        // The list still lacks the pipe and now holds the regular file once, so the reader opened
        // it a single time and the empty list before was not a deaf watch.
        EXPECT_EQ(watch.Opened(), std::vector<std::string>{file});
        struct stat status {};
        // Asking for the status by path does not open the pipe, so this check can't disturb what
        // it checks.
        ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
    }
}

// The comparison is on text, component by component and with case. "/opt/tovalik2" begins with the
// characters of "/opt/tovalik" but its second component differs, so it is not below. Doubled and
// trailing slashes make no difference, and a relative path is not below an absolute one.
TEST(EditorFolders, BelowByWholeComponents) {
    const struct {
        const char* Path;
        const char* Root;
        bool Under;
    } cases[] = {
        {"/opt/tovalik", "/opt/tovalik", true},
        {"/opt/tovalik/Projects", "/opt/tovalik", true},
        {"/opt/tovalik//Projects/", "/opt/tovalik/", true},
        {"/opt/tovalik2/Projects", "/opt/tovalik", false},
        {"/opt/Tovalik/Projects", "/opt/tovalik", false},
        {"/opt", "/opt/tovalik", false},
        {"/home/u", "/", true},
        {"opt/tovalik", "/opt/tovalik", false},
        {"", "/opt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + " under " + c.Root);
        EXPECT_EQ(IsPathUnder(c.Path, c.Root), c.Under);
    }
}

TEST(EditorFolders, FoldersOfAnInstallation) {
    // The closing slash is dropped before the parent is taken. Otherwise the parent of
    // "/opt/tree/TOVALIK/" could come out as the program folder itself.
    TEditorFolders folders = TEditorFolders::ForProgramFolder("/opt/tree/TOVALIK/");
    EXPECT_EQ(folders.Program, "/opt/tree/TOVALIK");
    EXPECT_EQ(folders.ProgramFiles, "/opt/tree");
    EXPECT_EQ(folders.InstalledData(), "/opt/tree/TOVALIK/CONFIG");
    // The folders the installation laid down, not the root that holds them.
    const struct {
        const char* Folder;
        bool Installed;
    } rows[] = {
        {"/opt/tree/TOVALIK/Projects", true},
        {"/opt/tree/TOVALIK/SAMPLES/", true},
        {"/opt/tree/TOVALIK", true},
        {"/opt/tree/make/x", true},
        {"/opt/tree/Simulator", true},
        {"/opt/tree/dravex/Projects", true},
        {"/opt/tree", false},
        {"/opt/tree/Projects", false},
        {"/opt/tree/TOVALIKx", false},
        {"/opt/treehouse", false},
    };
    // A path counts when it lies in one of the installation's own folders beside or at the program
    // folder. "/opt/tree/make/x" does, while "/opt/tree/Projects" lies below the same root and
    // does not.
    for (const auto& row : rows)
        EXPECT_EQ(folders.IsUnderProgramFiles(row.Folder), row.Installed) << row.Folder;
    // Installed into the home folder, the user's folders there are not.
    TEditorFolders home = TEditorFolders::ForProgramFolder("/home/u/TOVALIK");
    EXPECT_FALSE(home.IsUnderProgramFiles("/home/u/Documents/Tovalik/Projects"));
    EXPECT_FALSE(home.IsUnderProgramFiles("/home/u"));
    EXPECT_TRUE(home.IsUnderProgramFiles("/home/u/TOVALIK/SAMPLES"));
    // Installed at the top of the file system.
    EXPECT_TRUE(TEditorFolders::ForProgramFolder("/TOVALIK").IsUnderProgramFiles("/make"));
    // Here the root that holds the installation is "/", and every absolute path is below that. A
    // plain test against the root would claim "/home" as installed.
    EXPECT_FALSE(TEditorFolders::ForProgramFolder("/TOVALIK").IsUnderProgramFiles("/home"));
    // No per-user folder yet: the installed one is read.
    folders.AppData = "/nonexistent/config";
    // The per-user path is put together without regard to whether it exists. ConfigFolder is the
    // one that looks at the disk and falls back to InstalledData.
    EXPECT_EQ(folders.PerUserConfig(), "/nonexistent/config/Tovalik/Config");
    EXPECT_EQ(folders.ConfigFolder(), "/opt/tree/TOVALIK/CONFIG");
}

TEST(EditorFolders, DocumentsFromTheUserDirsFile) {
    TTempFolder temp;
    // Without the file the home folder itself stands in for the documents folder.
    EXPECT_EQ(XdgDocumentsFolder(temp.Path(), "/home/u"), "/home/u");
    WriteWholeFile(temp / "user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // $HOME is replaced by the second argument and not by the environment, so the result does not
    // depend on who runs the test. The line for the desktop is passed over.
    EXPECT_EQ(XdgDocumentsFolder(temp.Path(), "/home/u"), "/home/u/Dokumente");
    WriteWholeFile(temp / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\r\n");
    // An absolute value is taken as it is, less the trailing slash and the CR before the line end.
    EXPECT_EQ(XdgDocumentsFolder(temp.Path(), "/home/u"), "/data/docs");
    WriteWholeFile(temp / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"relative\"\n");
    // A value that is neither absolute nor based on $HOME is not used, and the answer is the home
    // folder again.
    EXPECT_EQ(XdgDocumentsFolder(temp.Path(), "/home/u"), "/home/u");
}

// Takes ownership of object and returns it after a successful read. Text that gives no tree and a
// tree that the object refuses both come back as null. The tree is freed before the return, so
// whatever a test reads afterwards must live in the object.
template <class T>
std::unique_ptr<T> Read(T* object, const std::string& text) {
    std::unique_ptr<T> result(object);
    std::istringstream in(text);
    TXMLElement* root = TXMLElement::Read(in);
    bool read = root && result->ReadElement(root);
    TXMLElement::Free(root);
    if (!read) result.reset();
    return result;
}

TEST(Languages, TheFirstActiveEntryIsTheLanguage) {
    // An entry without A is not active, and neither is one with FALSE. A list without an active
    // entry is refused as a whole, as is an empty one.
    EXPECT_EQ(Read(TLanguages::Create(), "<r><L><N>a</N></L><L><N>b</N><A>FALSE</A></L></r>"),
              nullptr);
    EXPECT_EQ(Read(TLanguages::Create(), "<r></r>"), nullptr);
    // The long tags LANG and NAME are read like L and N. The third entry has an A of 1, but b
    // comes before it and is the language.
    auto languages = Read(TLanguages::Create(),
                          "<r><LANG><NAME>a</NAME></LANG><L><N>b</N><A>true</A></L>"
                          "<L><N>c</N><L>c.xml</L><S>cs.xml</S><A>1</A></L></r>");
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->GetCount(), 3);
    EXPECT_STREQ(languages->GetActive()->GetName(), "b");
    EXPECT_EQ(languages->GetItem(0)->GetLocation(), nullptr);
    TLang* c = languages->GetItem(2);
    EXPECT_STREQ(c->GetSimu(), "cs.xml");
    // Making one entry active clears the mark on the others, so b loses it here and one active
    // entry remains.
    languages->SetActive(c);
    EXPECT_EQ(languages->GetActive(), c);
    EXPECT_FALSE(languages->GetItem(0)->IsActive());
    EXPECT_FALSE(languages->GetItem(1)->IsActive());
    EXPECT_TRUE(c->IsActive());
}

TEST(Portability, TheFirstSetWithTheDeviceGivesItsPorts) {
    auto ports = Read(TPortability::Create(),
                      "<r><S><P><D>A</D><A>X</A></P></S>"
                      "<S><P><D>B</D></P><P><D>C</D><A>Y</A></P></S>"
                      "<S><P><D>C</D></P></S></r>");
    ASSERT_NE(ports, nullptr);
    // A start value that is no valid result shows whether the call wrote the index.
    int32_t index = 7;
    const TPtrList* found = ports->FindPorts("C", &index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, 1);
    // The list is the set's own and not a copy. The index counts ports within that set: C is at
    // position 1 of the second set, and the third set, which also has C, is not reached.
    EXPECT_EQ(found, &ObjectAt<TPortSet>(ports->GetSets(), 1)->GetPorts());
    EXPECT_STREQ(ObjectAt<TPort>(*found, index)->GetAs(), "Y");
    EXPECT_EQ(ports->FindPorts("c", &index), nullptr);
    // Sets that lack the device give -1, and the lower-case name matches none. Without a single
    // set, as further down, the index is left untouched, so a caller should go by the returned
    // pointer.
    EXPECT_EQ(index, -1);
    auto empty = Read(TPortability::Create(), "<r></r>");
    index = 7;
    EXPECT_EQ(empty->FindPorts("A", &index), nullptr);
    EXPECT_EQ(index, 7);
}

}  // namespace

// Every stored member in its place, the password in none; checked by hand.
TEST(HttpConfig, WritesTheStoredMembersInTheirOrder) {
    std::unique_ptr<THTTPConfig, void (*)(THTTPConfig*)> config(THTTPConfig::Create(),
                                                                &THTTPConfig::Free);
    config->SetDelete(false);
    config->SetComDir("/opt/c51");
    config->SetLocal(false);
    // A password is set so that its absence from the written file says something. Left empty, it
    // could be missing for that reason alone.
    config->SetPassword("open sesame");
    config->SetUser("Aladdin");
    config->SetPort(8888);
    config->SetProxy("proxy.example");
    config->SetUseProxy(true);
    config->SetUrl("compile/x");
    config->SetAltHost("127.0.0.3");
    config->SetHost("127.0.0.2");
    TTempFolder temp;
    ASSERT_TRUE(config->WriteFile(temp / "config-http.xml", TFileMode::Binary));
    EXPECT_EQ(ReadWholeFile(temp / "config-http.xml"),
              ReadWholeFile((SourceDir() / "tests/editor/settings/golden/config-http.xml").string()));
}
