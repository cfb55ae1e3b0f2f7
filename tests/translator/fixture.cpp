/*
 * Prepares what the translator tests run on: library files in a temporary folder, the library
 * loaded from them, and an export carried through a whole run. Files are written first, then read
 * back by path, and the project gets the model and the library as plain pointers. A stage that
 * fails ends the TTranslation constructor early, so the members of later stages stay null. Lookups
 * that find nothing throw, because they return references.
 */
#include "tests/translator/fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gorlixtest {

void WriteText(const std::string& path, const std::string& text) {
    // Names may contain folders, as in "sub/leaf.xml"; a stream cannot create those itself.
    // Folders that already exist are no error here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteWholeFile(path, text);
}

std::string ReadText(const std::string& path) {
    return ReadWholeFile(path);
}

void WriteFiles(const std::string& folder, const TFiles& files) {
    // The two parts are joined as they are, so the folder has to end with its separator, as
    // TTempDir::Path() does.
    for (const auto& [name, text] : files) WriteText(folder + name, text);
}

std::string Document(const std::string& body) {
    return "<?xml version='1.0' encoding='Windows-1251' ?>\n" + body;
}

TFiles StandardLibrary() {
    // LOCAL is portable to PLC-M alone and NEVER to no device. USESNEVER has no limit of its own
    // but includes NEVER.
    return {
        {"library.20.xml", Document(R"(<r>
<T><N>F</N><T>f.xml</T></T>
<T><N>LOCAL</N><T>local.xml</T></T>
<T><N>NEVER</N><T>never.xml</T></T>
<T><N>USESNEVER</N><T>usesnever.xml</T><C><F>NEVER</F></C></T>
<T><N>PLC-M</N><T>plcpars.xml</T></T>
<T><N>UNUSED</N><T>unused.xml</T></T>
<D><N>PLC-M</N><T>plcm.xml</T></D>
<D><N>PLC-S</N><T>plcs.xml</T></D>
<D><N>PLC-X</N><T>plcx.xml</T></D>
</r>)")},
        // Every variable type as input and output; KEEP is retained, NOTAKE
        // is no argument of the call.
        {"f.xml", Document(R"(<r><M>f.c</M><U>MAIN</U><C>2</C>
<P><N>IN</N><T>INT</T></P>
<P><N>FIN</N><T>FLOAT</T></P>
<P><N>BIN</N><T>BOOL</T></P>
<P><N>TIN</N><T>TIME</T></P>
<P><N>SIN</N><T>STRING</T></P>
<P><N>OUT</N><O>OUTPUT</O><T>INT</T></P>
<P><N>FOUT</N><O>OUTPUT</O><T>FLOAT</T></P>
<P><N>BOUT</N><O>OUTPUT</O><T>BOOL</T></P>
<P><N>BAOUT</N><O>OUTPUT</O><T>BOOLARR</T></P>
<P><N>SOUT</N><O>OUTPUT</O><T>STRING</T></P>
<P><N>KEEP</N><O>OUTPUT</O><T>INT</T><E>TRUE</E></P>
<P><N>NOTAKE</N><O>OUTPUT</O><T>INT</T><A>FALSE</A></P>
</r>)")},
        {"local.xml", Document(R"(<r><U>MAIN</U><C>1</C>
<P><N>OUT</N><O>OUTPUT</O><T>INT</T></P>
<B><T>CUSTOM</T><P><T>PLC-M</T></P></B></r>)")},
        {"never.xml", Document("<r><U>MAIN</U><B><T>NONE</T></B></r>")},
        {"usesnever.xml", Document("<r><U>MAIN</U><P><N>OUT</N><O>OUTPUT</O><T>INT</T></P></r>")},
        {"plcpars.xml", Document(R"(<r>
<P><N>DI</N><T>BOOL</T></P>
<P><N>AO</N><O>OUTPUT</O><T>FLOAT</T></P>
</r>)")},
        {"unused.xml", Document("<r/>")},
        {"plcm.xml", Document(R"(<r>
<W><C>main</C><D>TRUE</D></W>
<R><N>MAIN</N><B>F</B><E>F</E></R>
<T>100</T><V>400</V><l>500</l><D>10</D><G>20</G><N>30</N><L>40</L>
<A>ALARMS</A><E>SESSION</E><I>ARCHIVE</I>
</r>)")},
        {"plcs.xml", Document(R"(<r>
<W><C>main</C><D>TRUE</D></W>
<T>200</T><V>600</V><l>700</l>
<A>ALARMS</A><E>SESSION</E>
</r>)")},
        {"plcx.xml", Document("<r><W><C>main</C></W><T>300</T></r>")},
    };
}

TLibraryFixture::TLibraryFixture(const TFiles& files) {
    WriteFiles(FDir.Path(), files);
    // The result is kept instead of checked, so that tests can expect a refusal. After a refused
    // load FLibrary holds nothing and Library() must not be called.
    FLoad = TLibrary::Load(FDir.Path() + "library.20.xml", FLibrary);
}

TTranslation::TTranslation(const TFiles& library, const std::string& exportText)
    : FLibrary(library) {
    if (!FLibrary.LoadResult().Ok()) {
        ADD_FAILURE() << FLibrary.LoadResult().Error;
        // ADD_FAILURE does not end the test, so its body goes on after this return; Root() and
        // Project() would then dereference null.
        return;
    }
    std::istringstream in(exportText);
    TResult read = TAlgoBlock::Load(in, "export", FRoot);
    if (!read.Ok()) {
        ADD_FAILURE() << read.Error;
        return;
    }
    // FProject is declared after FRoot and FLibrary and is therefore destroyed before the objects
    // it was given pointers to.
    FProject = std::make_unique<TProject>(FRoot.get(), FOutput.Path() + "x", &Library());
    FRun = FProject->Run();
}

TAlgoBlock& TTranslation::Block(int id) {
    TAlgoBlock* block = Root().FindBlock(id);
    // GoogleTest reports an exception that leaves the test body as a failure of that test.
    if (!block) throw std::runtime_error("no block " + std::to_string(id));
    return *block;
}

TPars& TTranslation::Par(int blockId, int parId) {
    TPars* par = Block(blockId).FindParameter(parId);
    if (!par) throw std::runtime_error("no parameter " + std::to_string(parId));
    return *par;
}

TParList& TTranslation::List(int blockId, const char* name) {
    TParList* list =
        Block(blockId).Lists().FindFirst([&](const TParList* l) { return l->Name() == name; });
    if (!list) throw std::runtime_error(std::string("no list ") + name);
    return *list;
}

}  // namespace gorlixtest
