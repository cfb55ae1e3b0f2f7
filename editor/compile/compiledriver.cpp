#include "editor/compile/compiledriver.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/resultstream.h"
#include "model/devicetable.h"
#include "model/fileutils.h"
#include "model/libfunction.h"
#include "model/messagelist.h"
#include "xml/atomicfile.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

extern char** environ;

namespace {

constexpr std::size_t kSectionHeader = 5;

void AddFailure(TMessageList& messages) {
    messages.AddMessage(svError, I18N.Translate("Compilation failed"));
}

// Appends text with every line feed made CR LF; a carriage return already
// standing before a line feed (also at the end of what out holds) is kept
// and not doubled.
void AppendWithCrLf(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        out.append(text.substr(from, at - from));
        if (out.empty() || out.back() != '\r') out += '\r';
        out += '\n';
        from = at + 1;
    }
    out.append(text.substr(from));
}

// The overflow or failure text of a device on one line.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

// A device folder below the project: made when missing; otherwise its old
// images (every file whose name ends in ".bin") are removed. A folder that
// is a symbolic link is neither entered nor used. false with error set
// when the folder cannot be used.
bool PrepareDeviceFolder(const std::string& folder, std::string& error) {
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = folder + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = folder + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Names are gathered first: removing while reading may skip entries.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.ends_with(".bin") && entry->d_type != DT_DIR) stale.emplace_back(name);
    }
    for (const std::string& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
    return true;
}

bool WriteImage(const std::string& path, std::string_view data, std::string& error) {
    // Build outputs are made again by the next build: no wait for the disk.
    TAtomicFile file(path, TFileMode::Binary, TAtomicFile::Unsynced);
    if (file.Open()) file.Stream().write(data.data(), static_cast<std::streamsize>(data.size()));
    if (file.Commit()) return true;
    error = file.Error();
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    std::size_t size = ::fstat(fd, &status) == 0 && status.st_size > 0 ? std::size_t(status.st_size) : 0;
    // Read straight into the text; a file that grows meanwhile is read on.
    bytes.resize(size + 1);
    std::size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

}  // namespace

bool ReadBuildResult(std::string_view bytes, const std::string& baseFolder,
                      const TResultReport& report) {
    TResultStream stream = ReadResultStream(bytes);
    if (!stream.IsWhole()) {
        AddFailure(report.Messages);
        return false;
    }
    std::string base = baseFolder;
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    bool written = true;
    for (const TResultRecord& record : stream.Records) {
        const int32_t number = record.Number == kTransferRecord ? 0 : record.Number;
        if (number == 0) continue;
        // The report record gets its folder too, as every build made it.
        const std::string folder = base + "/" + std::to_string(number);
        // Errors name the paths as they are on disk; the messages are texts.
        std::string error;
        if (!PrepareDeviceFolder(folder, error)) {
            report.Messages.AddMessage(svError, ShownPath(error));
            written = false;
            continue;
        }
        switch (KindOf(record)) {
            case TRecordKind::Report:
                // The details hold the whole report; its notes (a device
                // of which no image was made) are lines of their own.
                for (std::string_view note : ReportNotes(record.Data))
                    report.Messages.AddMessage(svInfo, note);
                report.Messages.SetDetails(ExpandBlockReferences(record.Data, report.FindLibFunction));
                break;
            case TRecordKind::DeviceImage:
                if (!WriteImage(folder + "/" + report.Devices.DeviceImageFileName(record.Number),
                                record.Data, error)) {
                    report.Messages.AddMessage(svError, ShownPath(error));
                    written = false;
                }
                break;
            case TRecordKind::DeviceMessage:
                report.Messages.AddMessage(svError, OneLine(record.Data.substr(kSectionHeader)));
                break;
            case TRecordKind::Empty:
            case TRecordKind::Transfer:
                break;
        }
    }
    if (!written) AddFailure(report.Messages);
    return written;
}

bool ReadBuildResultFile(const std::string& path, const std::string& baseFolder,
                         const TResultReport& report) {
    std::string bytes;
    if (ReadWholeFile(path, bytes)) return ReadBuildResult(bytes, baseFolder, report);
    AddFailure(report.Messages);
    return false;
}

std::string ExpandBlockReferences(std::string_view text, const TLibLookup& findLibFunction) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    std::size_t copied = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("<<", at);
        const std::size_t close = text.find(">>", at);
        if (open == std::string_view::npos || close == std::string_view::npos) break;
        at = close + 2;
        // A ">>" before the "<<" closes no name.
        if (close < open) continue;
        const std::string_view name = text.substr(open + 2, close - open - 2);
        const TLibFunction* item =
            name.empty() || !findLibFunction ? nullptr : findLibFunction(name);
        if (!item) continue;
        AppendWithCrLf(out, text.substr(copied, open - copied));
        AppendWithCrLf(out, item->GetFullCaption());
        copied = at;
    }
    AppendWithCrLf(out, text.substr(copied));
    return out;
}

std::string BuildRootPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root + "/tovalik-" + std::to_string(::getuid());
}

bool PrepareBuildRoot(const std::string& root, std::string* error) {
    int failure = ::mkdir(root.c_str(), 0700) == 0 ? 0 : errno;
    if (failure == ENOENT) {
        // A $TMPDIR that is not there yet is made with its missing parents,
        // as any folder tree; the root itself is still for this user alone.
        std::string parent, name;
        SplitFileName(root, parent, name);
        if (!parent.empty() && CreateFolderTree(parent))
            failure = ::mkdir(root.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (failure != 0 && failure != EEXIST) {
        if (error) *error = root + ": " + std::strerror(failure);
        return false;
    }
    // Whatever stands there now is looked at, not followed: a link or a
    // folder of another user would let someone else read or change builds.
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0) {
        if (error) *error = root + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        if (error) *error = root + ": " + I18N.Translate("not a folder of this user");
        return false;
    }
    return true;
}

std::string MakeBuildFolder(const std::string& root, const std::string& exportPath) {
    std::string folder;
    for (unsigned n = 1;; ++n) {
        folder = root + "/F" + std::to_string(n);
        if (::mkdir(folder.c_str(), 0700) == 0) break;
        if (errno != EEXIST) return {};
    }
    const std::string prefix = folder + "/x";
    std::string bytes;
    if (!ReadWholeFile(exportPath, bytes)) return {};
    TAtomicFile copy(prefix + ".xml", TFileMode::Binary, TAtomicFile::Unsynced);
    if (copy.Open()) copy.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return copy.Commit() ? prefix : std::string();
}

bool RunMake(const std::string& make, const std::string& prefix, const std::string& comDir) {
    std::vector<std::string> environment;
    if (!comDir.empty()) {
        const char* path = std::getenv("PATH");
        std::string value = path ? path : "";
        if (!value.empty()) value += ':';
        value += comDir;
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "PATH=", 5) != 0) environment.emplace_back(*entry);
        environment.push_back("PATH=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = make;
    std::string argument = prefix;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, make.c_str(), nullptr, nullptr, argv,
                      comDir.empty() ? environ : envp.data()) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool CompileLocally(const std::string& exportPath, const TLocalBuild& build,
                    const TResultReport& report) {
    std::string error;
    if (!PrepareBuildRoot(build.Root, &error)) {
        report.Messages.AddMessage(svError, ShownPath(error));
        AddFailure(report.Messages);
        return false;
    }
    const std::string prefix = MakeBuildFolder(build.Root, exportPath);
    if (prefix.empty()) {
        AddFailure(report.Messages);
        return false;
    }
    RunMake(build.Make, prefix, build.ComDir);
    std::string folder, name;
    SplitFileName(exportPath, folder, name);
    bool built = ReadBuildResultFile(prefix + ".general", folder.empty() ? "." : folder, report);
    if (build.Delete) DeleteFolderTree(build.Root);
    return built;
}

void AddCompileTotals(TMessageList& messages) {
    int32_t errors = 0;
    int32_t warnings = 0;
    messages.GetCounts(errors, warnings);
    messages.AddMessage(svInfo, I18N.Translate("Compilation complete. Total ") +
                                    std::to_string(errors) + I18N.Translate(" error(s), ") +
                                    std::to_string(warnings) + I18N.Translate(" warning(s)"));
    messages.AddMessage(svInfo, I18N.Translate("Compiler Version 1.2"));
}
