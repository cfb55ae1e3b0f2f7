#include "uniter/files.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Because(const std::string& what, const std::string& path) {
    return what + " " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// A rebuild replaces every output of the last one. Truncating a file makes
// the file system free its blocks and find new ones, which costs
// milliseconds a file once the old outputs are on disk; writing over the
// old bytes and cutting off what is left reuses them.
bool WriteTo(const std::string& path, std::string_view bytes, TFileMode mode, bool append,
             std::string& error) {
    std::string stored;
    if (mode == TFileMode::Text) {
        stored = ToTextMode(bytes);
        bytes = stored;
    }
    errno = 0;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
    if (fd < 0) {
        error = Because("cannot create", path);
        return false;
    }
    struct stat status {};
    bool ok = WriteAll(fd, bytes);
    if (ok && !append && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > static_cast<off_t>(bytes.size())) {
        ok = ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    }
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        if (errno == 0) errno = saved;
        error = Because("cannot write", path);
    }
    return ok;
}

}  // namespace

std::string ToTextMode(std::string_view text) {
    std::ostringstream stored;
    TTextOStream out(stored);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return stored.str();
}

bool ReadOptionalFile(const std::string& path, std::optional<std::string>& bytes,
                      std::string& error) {
    bytes.reset();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // Read straight into the result, sized by the file; whatever comes
    // beyond that size is read on as it comes.
    struct stat status {};
    std::string content;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        content.resize(static_cast<std::size_t>(status.st_size) + 1);
    } else {
        content.resize(65536);
    }
    std::size_t have = 0;
    for (;;) {
        if (have == content.size()) content.resize(content.size() * 2);
        ssize_t got = read(fd, content.data() + have, content.size() - have);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = Because("cannot read", path);
            close(fd);
            return false;
        }
        have += static_cast<std::size_t>(got);
    }
    close(fd);
    content.resize(have);
    bytes = std::move(content);
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, TFileMode mode,
                    std::string& error) {
    return WriteTo(path, bytes, mode, false, error);
}

bool AppendToFile(const std::string& path, std::string_view bytes, TFileMode mode,
                  std::string& error) {
    return WriteTo(path, bytes, mode, true, error);
}
