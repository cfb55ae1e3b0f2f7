/*
 * Sends a compilation export to a server in one POST and passes the body of a readable answer to
 * the caller's reader. PostExportToServer drives it: an exchange connects, loads the export, sends
 * it and feeds what arrives to THttpAnswer, whose sink writes the body to an unlinked file. That
 * file is mapped and read only once the exchange is over. The exchange and its caller share locals
 * by reference, so RunExchange must not return earlier. Socket waits are cut to both a limit of
 * their own and a shared deadline.
 */
#include "editor/http/httpclient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "editor/http/httpanswer.h"
#include "editor/settings/httpconfig.h"
#include "model/messagelist.h"
#include "simulator/netprotocol/netsocket.h"
#include "xml/i18n.h"

namespace {

constexpr std::size_t ReceiveBlock = 64 * 1024;

using TClock = std::chrono::steady_clock;

// Secrets do not stay behind in freed memory.
void Wipe(std::string& text) {
    // A plain memset before the memory is given up could be optimised away, explicit_bzero may
    // not. It has to come before clear(), which sets the size to 0.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

// Each turn waits for room and sends what fits, so the idle limit starts afresh with every bit of
// progress while the deadline stays fixed across turns.
bool SendAll(int fd, const char* data, std::size_t size, int idleMs,
             TClock::time_point deadline) {
    while (size > 0) {
        const int limit = simu::StepLimit(idleMs, deadline);
        if (limit <= 0 || simu::WaitFor(fd, POLLOUT, limit) <= 0) return false;
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it
        // SIGPIPE would end the process. MSG_DONTWAIT keeps the blocking in WaitFor, where the
        // limits apply.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// write may take less than it was given, so the loop goes on from where it stopped; size 0
// succeeds without a call.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The whole of an open file; false when it cannot be read to the length it
// had when it was opened.
bool ReadWhole(int fd, std::string& bytes) {
    struct stat info {};
    // Only a regular file has a size that tells how much there is to read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 here means the file has shrunk since fstat. Bytes added since then are left
        // unread.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Owns one descriptor and closes it on every way out of the scope; -1 stands for none. Copying is
// barred because two owners would close the same number twice.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd = -1) : Fd(fd) {}
    ~TFileDescriptor() {
        if (Fd >= 0) close(Fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Fd;
};

// The answer's body as the reader takes it: the whole file, mapped.
class TMappedFile {
  public:
    bool Map(int fd) {
        struct stat info {};
        if (fstat(fd, &info) != 0) return false;
        Size = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of 0, so an empty file counts as mapped with Data left null, and
        // View() then gives an empty view.
        if (Size == 0) return true;
        void* at = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) return false;
        Data = static_cast<const char*>(at);
        return true;
    }
    ~TMappedFile() {
        if (Data) munmap(const_cast<char*>(Data), Size);
    }
    // The view points into the mapping and ends with this object.
    std::string_view View() const { return Data ? std::string_view(Data, Size) : std::string_view(); }

  private:
    const char* Data = nullptr;
    std::size_t Size = 0;
};

}  // namespace

bool BodyIsRead(const THttpAnswer& answer) { return answer.Status() == 200 && !answer.Encoded(); }

std::string Base64Encode(std::string_view bytes) {
    static const char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes. "Man" is 0x4D616E, giving 19, 22,
        // 5, 46 and so "TWFu". The uint8_t casts keep bytes above 127 from being sign-extended
        // into the other bits.
        const uint32_t group = uint32_t(uint8_t(bytes[at])) << 16 |
                               uint32_t(uint8_t(bytes[at + 1])) << 8 | uint8_t(bytes[at + 2]);
        out += Alphabet[group >> 18];
        out += Alphabet[(group >> 12) & 63];
        out += Alphabet[(group >> 6) & 63];
        out += Alphabet[group & 63];
    }
    const std::size_t left = bytes.size() - at;
    if (left > 0) {
        // The missing bytes count as zero bits and "=" fills the group up to four: "M" gives 19,
        // 16 and "TQ==", "Ma" gives 19, 22, 4 and "TWE=".
        uint32_t group = uint32_t(uint8_t(bytes[at])) << 16;
        if (left == 2) group |= uint32_t(uint8_t(bytes[at + 1])) << 8;
        out += Alphabet[group >> 18];
        out += Alphabet[(group >> 12) & 63];
        out += left == 2 ? Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string BuildRequestHead(std::string_view server, std::string_view url,
                             std::string_view user, std::string_view password, bool proxy,
                             uint64_t length) {
    std::string head;
    head.reserve(320);
    // The absolute form names the server also when no proxy stands between.
    head.append("POST http://").append(server).append("/").append(url).append(" HTTP/1.1\r\n");
    head.append("Accept: */*\r\n");
    head.append("Content-Type: form-data\r\n");
    head.append("Accept-Encoding: gzip, deflate\r\n");
    head.append("User-Agent: TOVALIK\r\n");
    head.append("Host: ").append(server).append("\r\n");
    // PostRequest reads an accepted answer up to the close, so the server is asked not to keep the
    // connection open.
    head.append("Connection: close\r\n");
    head.append("Cache-Control: no-cache\r\n");
    head.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    if (proxy && !user.empty() && !password.empty()) {
        std::string credentials;
        // Reserving the full length keeps append from reallocating, which would leave part of the
        // password in a freed block that Wipe cannot reach.
        credentials.reserve(user.size() + 1 + password.size());
        credentials.append(user).append(":").append(password);
        std::string encoded = Base64Encode(credentials);
        head.append("Proxy-Authorization: Basic ").append(encoded).append("\r\n");
        Wipe(credentials);
        Wipe(encoded);
    }
    head.append("\r\n");
    return head;
}

bool OpenConnection(THttpConnection& connection, const std::string& host, int32_t port,
                    bool proxy, const THttpLimits& limits) {
    // A connection still open from an earlier call is closed first, or its descriptor would be
    // lost when Socket is overwritten.
    CloseConnection(connection);
    if (port < 1 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, &freeaddrinfo);
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    address.sin_port = htons(static_cast<uint16_t>(port));

    // Non-blocking, so that connect returns at once and the wait for it can be limited.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // EINPROGRESS means the attempt is under way. The socket turns writable when it ends, whether
    // it succeeded or not, so SO_ERROR has to be asked for the outcome.
    if (!connected && errno == EINPROGRESS && simu::WaitFor(fd, POLLOUT, limits.ConnectMs) > 0) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
        close(fd);
        return false;
    }
    connection.Socket = fd;
    connection.Address = address;
    connection.Proxy = proxy;
    return true;
}

void CloseConnection(THttpConnection& connection) {
    if (connection.Socket >= 0) close(connection.Socket);
    // Resetting to -1 makes a second call harmless, and PostRequest refuses such a connection.
    connection.Socket = -1;
}

bool PostRequest(THttpConnection& connection, std::string_view server, std::string_view url,
                 std::string_view user, std::string_view password, std::string_view body,
                 THttpAnswer& answer, const THttpLimits& limits) {
    if (connection.Socket < 0 || body.empty()) return false;
    const TClock::time_point deadline = simu::DeadlineIn(limits.DeadlineMs);
    std::string head = BuildRequestHead(server, url, user, password, connection.Proxy, body.size());
    const bool sent =
        SendAll(connection.Socket, head.data(), head.size(), limits.IdleMs, deadline) &&
        SendAll(connection.Socket, body.data(), body.size(), limits.IdleMs, deadline);
    // Wiped before the result is looked at, so that a failed send clears the proxy credentials
    // too.
    Wipe(head);
    if (!sent) return false;

    // An answer whose body is read is read to the close, so that bytes
    // beyond its framing show a length that lied; of any other answer only
    // the head counts, and the server may even drop the connection behind it.
    auto settled = [&answer] { return answer.HeadDone() && !BodyIsRead(answer); };
    std::unique_ptr<char[]> buffer(new char[ReceiveBlock]);
    for (;;) {
        const int limit = simu::StepLimit(limits.IdleMs, deadline);
        if (limit <= 0 || simu::WaitFor(connection.Socket, POLLIN, limit) <= 0) return false;
        ssize_t n = recv(connection.Socket, buffer.get(), ReceiveBlock, MSG_DONTWAIT);
        if (n > 0) {
            // The order of the two tests matters: once the head of, say, a 404 is complete, the
            // request counts as answered even if Feed found the bytes behind that head broken.
            const bool fed = answer.Feed(buffer.get(), static_cast<std::size_t>(n));
            if (settled()) return true;
            if (!fed) return false;
        } else if (n == 0) {
            // Whether the close came at a permitted point depends on the framing, which only the
            // answer knows.
            return answer.Close();
        } else if (errno != EINTR && errno != EAGAIN) {
            return false;
        }
    }
}

bool PostExportToServer(const THTTPConfig& config, const std::string& exportPath,
                        bool alternative, const TServerPost& post) {
    const std::string server = alternative ? config.GetAltHost() : config.GetHost();
    const bool proxy = config.GetUseProxy();
    // The connection goes to the proxy when there is one, while the request still names the
    // server. Error lines name target, the machine actually contacted.
    const std::string target = proxy ? config.GetProxy() : server;
    const int32_t port = proxy ? config.GetPort() : HttpServerPort;
    auto failed = [&](const char* text) {
        post.Messages.AddMessage(svError, I18N.Translate(text) + " " + target);
        return false;
    };

    TFileDescriptor exportFile(open(exportPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (exportFile.Fd < 0) return failed("Unable to post data to the server");
    // The answer's file has no name from the start, so that nothing of it
    // stays behind whatever happens.
    std::string answerName = post.BuildRoot + "/answer-XXXXXX";
    // mkostemp replaces the X's in answerName itself, so unlink below gets the real name. The open
    // descriptor keeps the file usable after that.
    TFileDescriptor answerFile(mkostemp(answerName.data(), O_CLOEXEC));
    if (answerFile.Fd < 0) return failed("Unable to post data to the server");
    unlink(answerName.c_str());

    // The exchange touches nothing but its own locals, the two files and
    // the answer, so that it may run on another thread.
    THttpConnection connection;
    bool connected = false, posted = false;
    std::string body;
    // The sink refers to answer inside its own initialiser; this works because it first runs
    // during Feed, when answer is fully built. Bodies that will not be read are dropped here with
    // true, so they do not stop the reading.
    THttpAnswer answer([&](const char* data, std::size_t size) {
        if (!BodyIsRead(answer)) return true;
        return WriteAll(answerFile.Fd, data, size);
    });
    const std::string url = config.GetUrl();
    std::string user = config.GetUser();
    std::string password = config.GetPassword();
    auto exchange = [&] {
        // One deadline spans connecting and posting. If connecting uses up 4 of 600 seconds,
        // PostRequest, which starts a deadline of its own, is given the remaining 596.
        const TClock::time_point deadline = simu::DeadlineIn(post.Limits.DeadlineMs);
        THttpLimits limits = post.Limits;
        limits.ConnectMs = simu::StepLimit(limits.ConnectMs, deadline);
        connected = limits.ConnectMs > 0 && OpenConnection(connection, target, port, proxy, limits);
        if (!connected) return;
        limits.DeadlineMs = simu::RemainingMs(deadline);
        posted = ReadWhole(exportFile.Fd, body) &&
                 PostRequest(connection, server, url, user, password, body, answer, limits);
        CloseConnection(connection);
    };
    if (post.RunExchange)
        post.RunExchange(exchange);
    else
        exchange();
    // Done ahead of the returns below, so that failures clear it as well.
    Wipe(password);
    if (!connected) return failed("Unable to open connection to the server");
    if (!posted) return failed("Unable to post data to the server");

    // Reached only when posted is true, so the head is complete and the status is the server's
    // own.
    if (!BodyIsRead(answer)) {
        std::string line = I18N.Translate("Server error");
        // A body in a coding this client cannot read came with a good status:
        // the status says nothing of the fault.
        if (!answer.StatusText().empty() && answer.Status() != 200)
            line.append(" \"").append(answer.StatusText()).append("\"");
        post.Messages.AddMessage(svError, line);
        return false;
    }
    TMappedFile stream;
    // The mapping starts at offset 0 wherever the writes left the file position, so no rewind is
    // needed.
    if (!stream.Map(answerFile.Fd)) return failed("Unable to post data to the server");
    return post.ReadStream(stream.View());
}
