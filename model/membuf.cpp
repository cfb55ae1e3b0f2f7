#include "model/membuf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

TMembuf::TLoad TMembuf::LoadFromFile(const std::string& path) {
    SetText({});
    // Not blocking, so that a pipe in place of a description cannot hang the
    // reader; anything but a plain file fails below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ldMissing : ldFailed;
    struct stat status {};
    std::string bytes;
    bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (read) {
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read = false;
                break;
            }
            if (n == 0) {  // shorter than it was a moment ago
                bytes.resize(done);
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!read) return ldFailed;
    SetText(bytes);
    return ldRead;
}

void TMembuf::SetText(std::string_view text) {
    FText.clear();
    FText.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        FText += text[at];
    }
    FPosition = 0;
}
