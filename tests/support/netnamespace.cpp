/*
 * Moves the test process into its own user and network namespace and offers a wait for servers
 * started there. UsePrivateNetwork registers an environment whose SetUp calls EnterPrivateNetwork,
 * so it has to be called before the tests are run. Inside, the order is fixed: unshare, map the
 * user and group, then bring up loopback, which needs the rights gained by the earlier steps.
 */
#include "tests/support/netnamespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The text goes out in a single write because the kernel takes a whole id map in one call; a short
// write counts as failure.
bool WriteProcFile(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

class TPrivateNetwork : public testing::Environment {
  public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(EnterPrivateNetwork(error)) << error;
    }
};

}  // namespace

bool EnterPrivateNetwork(std::string& error) {
    // Both ids are read before unshare, since afterwards they show as the overflow ids until the
    // maps are written. For user 1000 the map line is "0 1000 1": id 0 inside is 1000 outside, for
    // one id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        error = std::string("cannot enter a private network namespace: ") + std::strerror(errno);
        return false;
    }
    // Root inside, so that the servers the tests start may bind port 80 too.
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        error = std::string("cannot map the user into its namespace: ") + std::strerror(errno);
        return false;
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    // The flags are read first and IFF_UP is added to them, so the device's other flags stay as
    // they were.
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0) close(fd);
    if (!up) {
        error = std::string("cannot bring the loopback device up: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// GoogleTest takes ownership of the environment and deletes it.
void UsePrivateNetwork() { testing::AddGlobalTestEnvironment(new TPrivateNetwork); }

bool WaitForListener(const std::string& address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Only a dotted IPv4 address passes; a host name returns false at once, without waiting.
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        // Each attempt uses a new socket, and a successful one is closed at once, so the server
        // sees one connection without a request.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
