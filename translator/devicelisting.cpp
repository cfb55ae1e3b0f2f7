#include "translator/devicelisting.h"

#include <string>

#include "translator/algoblock.h"
#include "translator/project.h"
#include "xml/atomicfile.h"

TResult WriteDeviceListing(const TProject& project, std::size_t n) {
    if (n >= project.GetDevices().size()) return TResult::Success();
    const TAlgoBlock& device = *project.GetDevices()[n];
    TAtomicFile file(project.GetOutputPrefix() + "e" + std::to_string(n) + ".txt", TFileMode::Text,
                     TAtomicFile::Unsynced);
    if (!file.Open()) return TResult::Failure(file.Error());
    std::ostream& out = file.Stream();
    out << "-----\nDevice " << device.GetNetNum() << " (<<" << device.Function() << ">>)\n\n";
    for (const std::string& refused : project.RefusedBlocks(n))
        out << "<<" << refused << ">> ignored\n";
    out << '\n';
    if (!file.Commit()) return TResult::Failure(file.Error());
    return TResult::Success();
}
