// The export reader and the passes that bind and resolve what it read, over
// a small library written once into a temporary folder.
#include <stdlib.h>

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/project.h"

namespace {

// The exit handler takes no arguments, so the folder has to be kept at namespace scope.
std::string gFolder;
std::string gLibraryPath;

void RemoveFolder() {
    // With an error code the removal does not throw for a file system error; an exception leaving
    // an exit handler would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

void Write(const std::string& path, const char* text) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "gorlix-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X in place, which is why it gets the string's own writable buffer.
    if (!mkdtemp(folder.data())) abort();
    folder += "/";
    gFolder = folder;
    // Registered after gFolder is set and before the first file is written. As gFolder was
    // constructed before this registration, it is destroyed only after the handler has run.
    std::atexit(RemoveFolder);
    Write(folder + "library.20.xml",
          "<r><T><N>F</N><T>f.xml</T><C><F>G</F><D>1</D></C></T><T><N>G</N><T>g.xml</T></T>"
          "<T><N>D</N><T>dp.xml</T></T><D><N>D</N><T>d.xml</T></D><D><N>E</N><T>e.xml</T></D></r>");
    Write(folder + "f.xml",
          "<r><U>M</U><C>1</C><P><N>IN</N><T>INT</T></P><P><N>FIN</N></P><P><N>B</N><T>BOOL</T></P>"
          "<P><N>A</N><T>BOOLARR</T></P><P><N>S</N><T>STRING</T></P><P><N>T</N><T>TIME</T></P>"
          "<P><N>OUT</N><O>OUTPUT</O><T>INT</T></P><P><N>FOUT</N><O>OUTPUT</O></P>"
          "<P><N>K</N><O>OUTPUT</O><E>1</E></P><P><N>N</N><O>OUTPUT</O><A>0</A></P></r>");
    Write(folder + "g.xml", "<r><U>M</U><B><T>CUSTOM</T><P><T>D</T></P></B></r>");
    Write(folder + "dp.xml", "<r><P><N>DI</N><T>BOOL</T></P><P><N>AO</N><O>OUTPUT</O></P></r>");
    Write(folder + "d.xml",
          "<r><W><C>m</C><D>1</D></W><T>100</T><V>400</V><l>500</l><D>10</D><G>20</G><N>30</N>"
          "<L>40</L><A>AL</A><E>SE</E></r>");
    Write(folder + "e.xml", "<r><W><C>m</C></W><T>200</T></r>");
    gLibraryPath = folder + "library.20.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<TAlgoBlock> root;
    // An input that the reader refuses is an ordinary outcome, not a finding.
    if (!TAlgoBlock::Load(in, "input", root).Ok()) return 0;
    std::unique_ptr<TLibrary> library;
    // The library is loaded anew for each input, so marks and interfaces left by one input do not
    // reach the next. Its files are fixed, so a failure here is not the input's doing and stops
    // the run.
    if (!TLibrary::Load(gLibraryPath, library).Ok()) abort();

    // Every pass that works on the model; the file writers are left out.
    TProject project(root.get(), "", library.get());
    // No outcome of a pass is looked at here, so later passes also meet models that an earlier one
    // could not complete.
    project.BindFunctions();
    project.BindDevices();
    project.LoadFunctionInterfaces();
    project.LoadDeviceInterfaces();
    project.CollectDevices();
    project.RefuseUnportableBlocks();
    project.ResolveParameters();
    project.ResolveLinks();
    project.ResolveListItems();
    project.ResolveTerminals();
    project.PrepareDevices();
    project.LayOutDevices();
    // Walks the finished model and throws the results away; the calls are made only so that a bad
    // access inside them shows.
    ForEachBlock(*root, [](TAlgoBlock& block) {
        for (const auto& list : block.Lists())
            for (const auto& entry : list->Items()) (void)entry->Address();
        std::ostringstream out;
        for (const auto& par : block.Pars()) par->WriteReference(out);
    });
    return 0;
}
