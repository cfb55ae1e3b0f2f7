/*
 * Opens TCP sockets confined to the loopback network and closes them abruptly on request. Failures
 * to open come back as -1 with a text in error.
 */
#include "tools/gateway/socketio.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace simu;

namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

int ListenLoopback(const std::string& text, std::uint16_t port, std::uint16_t& bound,
                   std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        error = "not a loopback address: " + text;
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ErrnoText("socket");
        return -1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The text is made before close, which could change errno.
        error = ErrnoText(("cannot listen on " + text).c_str());
        close(fd);
        return -1;
    }
    // With port 0 the system picks one, and getsockname has put it into address.
    bound = ntohs(address.sin_port);
    return fd;
}

int ConnectLoopback(std::uint16_t port, int timeoutMs, std::string& error) {
    return ConnectTcp("127.0.0.1", port, timeoutMs, error);
}

void CloseWithReset(int fd) {
    // Lingering for zero seconds makes close drop unsent data and send a reset.
    linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd);
}
