/*
 * Carries a run from the command line to the outputs: RunGorlix locates the library from the
 * program's folder, Translate loads library and export, and TProject performs the passes. The
 * first step that fails ends the run with its result.
 */
#include "translator/translator.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "translator/algoblock.h"
#include "translator/library.h"
#include "base/pathparts.h"
#include "translator/project.h"

TResult ProgramFolder(std::string& folder) {
    folder = GetProgramFolder();
    if (folder.empty())
        return TResult::Failure(std::string("cannot find the program's own folder: ") +
                                std::strerror(errno));
    return TResult::Success();
}

TResult Translate(const std::string& libraryPath, const std::string& projectArgument,
                  const std::string& outputPrefix, std::istream& standardInput) {
    std::unique_ptr<TLibrary> library;
    if (auto loaded = TLibrary::Load(libraryPath, library); !loaded.Ok()) return loaded;

    std::unique_ptr<TAlgoBlock> root;
    TResult read = projectArgument == kStandardInputArgument
                       ? TAlgoBlock::Load(standardInput, "standard input", root)
                       : TAlgoBlock::LoadFile(projectArgument, root);
    if (!read.Ok()) return read;

    // The project holds plain pointers to the tree and the library. Both owners are declared
    // before it, so they are destroyed after it.
    TProject project(root.get(), outputPrefix, library.get());
    TResult result = project.Run();
    // Copied whether or not the run succeeded, so a failure also carries the warnings gathered
    // before it.
    result.Warnings = project.GetWarnings();
    return result;
}

TResult RunGorlix(int argc, const char* const* argv, std::istream& standardInput) {
    // argc counts the program name too, so 3 means both arguments are present.
    if (argc < 3)
        return TResult::Failure(
            "missing arguments; usage: gorlix <export file | -x> <output prefix>");
    std::string folder;
    if (auto found = ProgramFolder(folder); !found.Ok()) return found;
    return Translate(folder + kLibraryFile, argv[1], argv[2], standardInput);
}
