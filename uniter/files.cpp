#include "uniter/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string Because(const std::string& what, const std::string& path) {
    return what + " " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
}

bool WriteTo(const std::string& path, std::string_view bytes, TFileMode mode,
             std::ios::openmode how, std::string& error) {
    errno = 0;
    std::ofstream file(path, std::ios::binary | how);
    if (!file) {
        error = Because("cannot create", path);
        return false;
    }
    if (mode == TFileMode::Text) {
        std::string stored = ToTextMode(bytes);
        file.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    } else {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    file.close();
    if (!file) {
        error = Because("cannot write", path);
        return false;
    }
    return true;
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
    std::string content;
    char chunk[65536];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            error = Because("cannot read", path);
            close(fd);
            return false;
        }
        content.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    bytes = std::move(content);
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, TFileMode mode,
                    std::string& error) {
    return WriteTo(path, bytes, mode, std::ios::trunc, error);
}

bool AppendToFile(const std::string& path, std::string_view bytes, TFileMode mode,
                  std::string& error) {
    return WriteTo(path, bytes, mode, std::ios::app, error);
}
