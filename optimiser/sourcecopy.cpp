/*
 * Streams a source through a line filter into an atomic file and commits it only after reading and
 * writing have both gone through; a failure on the way returns its message instead.
 */
#include "optimiser/sourcecopy.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "xml/atomicfile.h"

namespace {

std::string_view TrimTrailingBlanks(std::string_view line) {
    auto end = line.find_last_not_of(" \t\n\r");
    return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

TOptimiseResult Failure(std::string what) {
    return {false, std::move(what)};
}

// False when the output refused a write.
bool CopyKeptLines(std::istream& in, std::ostream& out, const TLinePattern& pattern) {
    std::string line;
    // getline also hands over a last line without line end, and nothing
    // after a final line feed.
    while (std::getline(in, line)) {
        auto kept = TrimTrailingBlanks(line);
        // Matching comes after the cut because the pattern's last piece must end the line: a
        // carriage return kept by the binary read would hide "BLANK);".
        if (pattern.Matches(kept)) continue;
        out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
        out.put('\n');
        if (!out) return false;
    }
    return true;
}

}  // namespace

TOptimiseResult OptimiseSource(const std::string& inputPath, const std::string& outputPath) {
    std::ifstream in(inputPath, std::ios::binary);
    if (!in) return Failure("cannot open " + inputPath + ": " + std::strerror(errno));
    TAtomicFile out(outputPath, TFileMode::Text);
    if (!out.Open()) return Failure(out.Error());
    const bool copied = CopyKeptLines(in, out.Stream(), TLinePattern(kBlankCallPattern));
    // A read error ends the copy loop just as the end of the file does, so it is ruled out before
    // Commit; otherwise a shortened copy would replace the output.
    if (in.bad()) return Failure("cannot read " + inputPath);
    if (!copied || !out.Commit()) {
        return Failure(out.Error().empty() ? "cannot write " + outputPath : out.Error());
    }
    return {};
}
