#include "translator/translator.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/pathparts.h"
#include "translator/project.h"

TResult ProgramFolder(std::string& folder) {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return TResult::Failure(std::string("cannot find the program's own folder: ") +
                                    std::strerror(errno));
        if (static_cast<std::size_t>(length) < buffer.size()) {
            folder =
                GetDirectoryPart(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
            return TResult::Success();
        }
        buffer.resize(buffer.size() * 2);
    }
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

    TProject project(root.get(), outputPrefix, library.get());
    return project.Run();
}

TResult RunGorlix(int argc, const char* const* argv, std::istream& standardInput) {
    if (argc < 3)
        return TResult::Failure(
            "missing arguments; usage: gorlix <export file | -x> <output prefix>");
    std::string folder;
    if (auto found = ProgramFolder(folder); !found.Ok()) return found;
    return Translate(folder + kLibraryFile, argv[1], argv[2], standardInput);
}
