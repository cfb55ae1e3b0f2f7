/*
 * Writes one device's listing through the project's shared outputs: open, print the header, print
 * the refused blocks, close. The result of Close is what the caller gets.
 */
#include "translator/devicelisting.h"

#include <string>

#include "translator/algoblock.h"
#include "translator/project.h"

TResult WriteDeviceListing(const TProject& project, std::size_t n) {
    // An index past the last device counts as success and creates no file.
    if (n >= project.GetDevices().size()) return TResult::Success();
    const TAlgoBlock& device = *project.GetDevices()[n];
    TResult error;
    TRunOutputs::TOutput* file = project.Outputs().Open(
        project.GetOutputPrefix() + "e" + std::to_string(n) + ".txt", TFileMode::Text, error);
    if (!file) return error;
    std::ostream& out = file->Stream();
    out << "-----\nDevice " << device.GetNetNum() << " (<<" << device.Function() << ">>)\n\n";
    for (const std::string& refused : project.RefusedBlocks(n))
        out << "<<" << refused << ">> ignored\n";
    out << '\n';
    return project.Outputs().Close(*file);
}
