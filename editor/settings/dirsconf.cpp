/*
 * Reads and writes the two small text files of the folder settings. Reading loads the whole file
 * through ReadRegularFile and then parses the bytes in memory; writing builds the whole text first
 * and hands it to WriteText. One file is read by line position, so its four lines must keep their
 * order, while the other is a plain list of folders.
 */
#include "editor/settings/dirsconf.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xml/atomicfile.h"

namespace {

// Reader and writer share these texts: if one changed, a flag stored with the old text would read
// back as false.
constexpr std::string_view kDontAskProjects = "don't ask projects";
constexpr std::string_view kDontAskCustom = "don't ask custom";

// Every line of a text-mode file, without its LF or CR LF; a lone CR stays.
std::vector<std::string_view> TextLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        bool ended = end != std::string_view::npos;
        if (!ended) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Only a CR right before an LF belongs to the line end; one that closes an unterminated
        // last line is kept.
        if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // An LF at the very end starts no further line: "a\n" gives one line, "a\n\n" gives two,
        // the second empty.
        start = end + 1;
    }
    return lines;
}


bool WriteText(const std::string& path, const std::string& text, std::string* error) {
    TAtomicFile file(path, TFileMode::Text);
    if (file.Open()) {
        file.Stream() << text;
        if (file.Commit()) return true;
    }
    if (error) *error = file.Error();
    return false;
}

}  // namespace

// The type is looked at before the file is opened: opening
// a pipe waits for a writer, and opening a device may act on it. What is
// opened is looked at again, without waiting, in case it was swapped.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[4096];
    while (read) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            read = got == 0;
            break;
        }
        // The bytes are appended and never cleared here, so the caller passes an empty string;
        // after a read error it still holds the part read so far.
        bytes.append(buffer, size_t(got));
    }
    close(fd);
    return read;
}

void ParseProjDirConf(std::string_view bytes, TProjDirConf& conf) {
    std::vector<std::string_view> lines = TextLines(bytes);
    // A missing line and one over the limit both come back empty, and the steps below skip empty
    // text, so conf keeps the values it came with. With the limit of 99, a flag line of 100 bytes
    // is skipped.
    auto line = [&lines](size_t index, size_t limit = std::string_view::npos) {
        std::string_view text = index < lines.size() ? lines[index] : std::string_view();
        return text.size() > limit ? std::string_view() : text;
    };
    if (std::string_view text = line(0); !text.empty()) {
        conf.Projects = text;
        conf.ProjectsRead = true;
    }
    if (std::string_view text = line(1); !text.empty()) {
        conf.CustomBlocks = text;
        conf.CustomBlocksRead = true;
    }
    if (std::string_view text = line(2, kProjDirFlagLimit); !text.empty())
        conf.DontAskProjects = text == kDontAskProjects;
    if (std::string_view text = line(3, kProjDirFlagLimit); !text.empty())
        conf.DontAskCustom = text == kDontAskCustom;
}

bool ReadProjDirConf(const std::string& path, TProjDirConf& conf) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return false;
    ParseProjDirConf(bytes, conf);
    return true;
}

// An empty folder still takes up its line, which keeps the flags on the third and fourth lines
// where the parser looks for them.
std::string ProjDirConfText(const TProjDirConf& conf) {
    std::string text = conf.Projects + "\n" + conf.CustomBlocks + "\n";
    text += conf.DontAskProjects ? kDontAskProjects : std::string_view("ask projects");
    text += "\n";
    text += conf.DontAskCustom ? kDontAskCustom : std::string_view("ask custom");
    return text;
}

bool WriteProjDirConf(const std::string& path, const TProjDirConf& conf, std::string* error) {
    return WriteText(path, ProjDirConfText(conf), error);
}

std::vector<std::string> ParseUserDirs(std::string_view bytes) {
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        dirs.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // Steps over the LF of a CR LF pair, which would otherwise add an empty entry: in "a\r\nb"
        // end is 1 and start goes from 2 to 3. Blank lines do stay in the list as empty entries.
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++start;
    }
    return dirs;
}

std::vector<std::string> ReadUserDirs(const std::string& path) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return {};
    return ParseUserDirs(bytes);
}

bool WriteUserDirs(const std::string& path, const std::vector<std::string>& dirs,
                   std::string* error) {
    std::string text;
    for (const std::string& dir : dirs) text += dir + "\n";
    return WriteText(path, text, error);
}
