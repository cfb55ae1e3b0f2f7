/*
 * Answers HTTP POST requests by saving the body to a file, running make on it and sending back the
 * file make leaves, altered by whichever fault rules apply. RunCompileServer sets up the signals,
 * starts a TServer and stays in Serve until a stop signal comes. Connections are handled one after
 * another on one thread, so the rules and the folder counter need no lock. For each connection
 * Handle reads head and body, Build runs make, ComposeAnswer forms the bytes of the answer, and
 * SendAnswer decides how many of them go out and at what pace.
 */
#include "tools/compile-server/compileserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "simulator/netprotocol/netsocket.h"
#include "tools/gateway/parsenumber.h"
#include "tools/gateway/serverlog.h"
#include "tools/gateway/socketio.h"

// Handed to make, which so runs in the server's own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace simu;

namespace {

using TClock = std::chrono::steady_clock;

// Tested after each block and only while the end is not found, so a head can grow past this by up
// to one block before it is refused.
constexpr std::size_t MaxHead = 64 * 1024;
constexpr int SlowPieces = 8;

// A signal handler may write only to a few kinds of object, and this is one of them. Serve looks
// at it between connections, so a request in progress is finished first.
volatile sig_atomic_t StopRequested = 0;

void OnStopSignal(int) { StopRequested = 1; }

// The status fault can set any code from 100 to 999, so the default keeps the status line
// complete: 418 becomes "418 Status".
const char* Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// The checksum the gzip trailer needs, worked out a byte at a time through a table that is built
// once, on the first call. The text "123456789" gives 0xCBF43926.
uint32_t Crc32(std::string_view data) {
    static const auto Table = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = Table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends the low bytes of value, lowest first, whatever the byte order of the machine: 0x1234 in
// 2 bytes becomes 34 12. Higher bytes are dropped.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Chunk sizes are written in hexadecimal without a prefix: 1000 becomes "3e8".
std::string Hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

// Header names are compared without regard to case. The casts matter because tolower is undefined
// for negative char values.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Dropping a carriage return at the end lets ReadHead cut lines at the line feed alone and treat
// both line endings alike.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

struct TRequest {
    std::string Method;
    // Empty when the head has no Content-Length, which is different from a length of 0.
    std::optional<std::size_t> Length;
    // Set when a Content-Length is no number or when two of them differ; Length then holds nothing
    // to rely on. Repeating the same number is accepted.
    bool BadLength = false;
};

class TServer {
  public:
    explicit TServer(const TCompileServerOptions& options) : Options(options) {}
    std::string Start();
    void Serve();

  private:
    void Handle(int fd, unsigned id);
    // Reads the head and takes what the server needs of it; the bytes read
    // past it go to rest.
    bool ReadHead(int fd, unsigned id, TClock::time_point deadline, TRequest& request,
                  std::string& rest);
    std::optional<std::string> Build(unsigned id, const std::string& body);
    fs::path FreshFolder();
    void SendAnswer(int fd, unsigned id, const std::string& answer,
                    const std::vector<TAnswerRule>& faults);
    void SendPlain(int fd, unsigned id, int status);
    void Linger(int fd);

    // Held by reference, so the options must outlive the server.
    const TCompileServerOptions& Options;
    TAnswerFaults Faults;
    TServerLog Log{"compile-server"};
    int Listener = -1;
    // The last folder number tried. It starts at 0 in each run; FreshFolder steps over the folders
    // that are already there.
    unsigned Folders = 0;
};

// The log comes first because later steps write to it. The port is printed only once the listener
// exists, so whoever reads it from standard output can connect at once.
std::string TServer::Start() {
    if (!Log.Open(Options.LogFile)) return "cannot open log file " + Options.LogFile.string();
    for (const auto& rule : Options.Faults) {
        auto error = Faults.Add(rule);
        if (!error.empty()) return "fault '" + rule + "': " + error;
    }
    if (!fs::is_directory(Options.Work)) return "no work folder " + Options.Work.string();
    std::uint16_t port = 0;
    std::string error;
    Listener = ListenLoopback(Options.Address, Options.Port, port, error);
    if (Listener < 0) return error;
    std::printf("%u\n", unsigned{port});
    // Standard output is fully buffered when it is a pipe; without the flush a waiting parent
    // process would not see the port.
    std::fflush(stdout);
    Log.Line("listening on %s:%u", Options.Address.c_str(), unsigned{port});
    return {};
}

void TServer::Serve() {
    unsigned next = 1;
    while (!StopRequested) {
        pollfd p{Listener, POLLIN, 0};
        // The 200 ms limit bounds how long a stop signal can go unnoticed, even if it arrives just
        // before poll begins. Timeouts and interrupted calls both lead back to the test of the
        // flag.
        if (poll(&p, 1, 200) <= 0) continue;
        // Close-on-exec keeps the socket out of make and its children. Otherwise a process left
        // running by make could hold the connection open after close, and the client reads until
        // the close.
        int fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        const unsigned id = next++;
        Log.Line("connection %u: opened", id);
        Handle(fd, id);
        close(fd);
        Log.Line("connection %u: closed", id);
    }
    close(Listener);
    Log.Line("stopped");
}

// Collects blocks until the empty line, then splits them: up to and including that line is the
// head, and the remainder is the start of the body. Returns false without answering when the input
// ends, the deadline passes or the head is too long.
bool TServer::ReadHead(int fd, unsigned id, TClock::time_point deadline, TRequest& request,
                       std::string& rest) {
    std::string head;
    std::size_t end = std::string::npos;
    std::size_t scanned = 0;
    while (end == std::string::npos) {
        char block[4096];
        auto got = ReadSome(fd, reinterpret_cast<std::uint8_t*>(block), sizeof block,
                            RemainingMs(deadline));
        if (got.Count == 0) {
            Log.Line("connection %u: request head incomplete (%zu bytes)", id, head.size());
            return false;
        }
        head.append(block, got.Count);
        // The head ends at an empty line, with or without its carriage return.
        for (std::size_t at = scanned; at < head.size(); ++at) {
            // Only new bytes are visited, but the tests look back into the whole head, so an
            // ending split over two reads is still found. In "A\r\n\r\n" the line feed at index 4
            // has "\r" at 3 and "\n" at 2, so end becomes 5.
            if (head[at] != '\n') continue;
            if (at >= 1 && head[at - 1] == '\n') end = at + 1;
            if (at >= 2 && head[at - 1] == '\r' && head[at - 2] == '\n') end = at + 1;
            if (end != std::string::npos) break;
        }
        scanned = head.size();
        if (end == std::string::npos && head.size() > MaxHead) {
            Log.Line("connection %u: request head too long", id);
            return false;
        }
    }
    rest = head.substr(end);
    head.resize(end);
    std::string_view lines = head;
    bool first = true;
    while (!lines.empty()) {
        auto feed = lines.find('\n');
        std::string_view line = Trim(lines.substr(0, feed));
        lines.remove_prefix(feed == std::string_view::npos ? lines.size() : feed + 1);
        // Skips the empty line that ends the head, and also blank lines ahead of the request line.
        if (line.empty()) continue;
        if (first) {
            // Without a space, find returns npos and the whole line becomes the method.
            request.Method = std::string(line.substr(0, line.find(' ')));
            Log.Line("connection %u: %.*s", id, static_cast<int>(line.size()), line.data());
            first = false;
            continue;
        }
        auto colon = line.find(':');
        std::string_view name = line.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? "" : Trim(line.substr(colon + 1));
        // Credentials are not the log's business.
        if (SameWord(name, "Authorization") || SameWord(name, "Proxy-Authorization"))
            Log.Line("connection %u: %.*s: (not logged)", id, static_cast<int>(name.size()),
                     name.data());
        else
            Log.Line("connection %u: %.*s", id, static_cast<int>(line.size()), line.data());
        if (SameWord(name, "Content-Length")) {
            std::size_t length = 0;
            // Both cases are only marked here; Handle turns them into an answer, after the
            // remaining header lines have been logged.
            if (!ParseNumber(value, length) || (request.Length && *request.Length != length))
                request.BadLength = true;
            request.Length = length;
        }
    }
    return true;
}

// mkdir both tests and claims the name in one step, so a folder that exists, perhaps from an
// earlier run, is passed over and never reused. Any other error gives an empty path, with the
// cause left in errno.
fs::path TServer::FreshFolder() {
    for (;;) {
        fs::path folder = Options.Work / ("P" + std::to_string(++Folders));
        if (mkdir(folder.c_str(), 0700) == 0) return folder;
        if (errno != EEXIST) return {};
    }
}

// Saves the body as x.xml in a fresh folder, runs make with the path without its extension, and
// returns the content of x.general. Nullopt means there is no such stream to send, whether saving,
// starting, waiting or reading failed.
std::optional<std::string> TServer::Build(unsigned id, const std::string& body) {
    const fs::path folder = FreshFolder();
    if (folder.empty()) {
        Log.Line("connection %u: no fresh folder: %s", id, std::strerror(errno));
        return std::nullopt;
    }
    const std::string prefix = (folder / "x").string();
    {
        std::ofstream out(prefix + ".xml", std::ios::binary);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        // The flush brings write errors, such as a full disk, to light before make is started; the
        // end of the block then closes the file.
        if (!out.flush()) {
            Log.Line("connection %u: cannot save %s.xml", id, prefix.c_str());
            return std::nullopt;
        }
    }
    const std::string make = (Options.Root / "make/make").string();
    const std::string log = (folder / "make.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the opening of descriptor 1: the actions run in order, and this one sends
    // errors to the same make.log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a make that runs too long goes with its children.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's own pid, which is what makes
    // kill(-pid) below reach the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The pointers lead into make and prefix, which therefore have to live until posix_spawn
    // returns.
    std::vector<char*> argv{const_cast<char*>(make.c_str()), const_cast<char*>(prefix.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, make.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) {
        Log.Line("connection %u: cannot start %s: %s", id, make.c_str(), std::strerror(rc));
        return std::nullopt;
    }
    Log.Line("connection %u: make %s", id, prefix.c_str());
    const auto deadline = TClock::now() + std::chrono::milliseconds(Options.MakeTimeoutMs);
    int status = 0;
    for (;;) {
        // Asks without blocking, so that the deadline can be checked every 10 ms or so. An
        // interrupted call is tried again; any other error ends the wait.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (TClock::now() >= deadline) {
            Log.Line("connection %u: make ran too long, killed", id);
            kill(-pid, SIGKILL);
            // Collects the killed child, so that no zombie stays behind.
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The exit code is only logged, with -1 for an end by a signal. What decides the result is
    // whether x.general can be opened, so a failed make that still wrote one is answered with it.
    Log.Line("connection %u: make ended with %d", id, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::ifstream in(prefix + ".general", std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ends the sending side, then reads and discards until the client closes or the request timeout
// has passed.
void TServer::Linger(int fd) {
    // The client reads to the close; waiting for its own close keeps a reset
    // from overtaking the answer.
    shutdown(fd, SHUT_WR);
    std::uint8_t scrap[4096];
    const auto deadline = TClock::now() + std::chrono::milliseconds(Options.RequestTimeoutMs);
    while (ReadSome(fd, scrap, sizeof scrap, RemainingMs(deadline)).Count > 0) {
    }
}

// Applies the faults that concern sending: silence, close, slow and drip. The others are already
// in the bytes ComposeAnswer made. Of several slow and drip rules, the last one sets the pace.
void TServer::SendAnswer(int fd, unsigned id, const std::string& answer,
                         const std::vector<TAnswerRule>& faults) {
    std::size_t size = answer.size();
    std::size_t pieces = 1;
    int pause = 0;
    for (const auto& rule : faults) {
        Log.Line("connection %u: fault %s", id, TAnswerFaults::KindName(rule.Kind));
        // Returns at once, so rules after this one are neither logged nor applied. The connection
        // stays open until the client closes it or the timeout ends, and Serve then closes it.
        if (rule.Kind == TAnswerFault::Silence) {
            Log.Line("connection %u: no answer", id);
            std::uint8_t scrap[4096];
            const auto deadline = TClock::now() + std::chrono::milliseconds(Options.RequestTimeoutMs);
            while (ReadSome(fd, scrap, sizeof scrap, RemainingMs(deadline)).Count > 0) {
            }
            return;
        }
        // Add has refused negative values, so the conversion to an unsigned size keeps the number.
        // A value beyond the answer's length changes nothing.
        if (rule.Kind == TAnswerFault::Close) size = std::min<std::size_t>(size, rule.Arg);
        if (rule.Kind == TAnswerFault::Slow) {
            pieces = SlowPieces;
            pause = static_cast<int>(rule.Arg);
        }
        if (rule.Kind == TAnswerFault::Drip) {
            // At least 1, because the piece count is a divisor below and the size may be 0.
            pieces = std::max<std::size_t>(size, 1);
            pause = static_cast<int>(rule.Arg);
        }
    }
    // Rounded up, so that no remainder is left over. In slow mode 20 bytes give pieces of (20 + 7)
    // / 8 = 3, sent as six of 3 and one of 2: 8 is the upper limit, not a fixed number.
    const std::size_t piece = (size + pieces - 1) / pieces;
    std::size_t sent = 0;
    // The second condition gives an empty answer one round, so that its pause still takes place.
    // The piece is then 0 bytes long, and the test for n == 0 below is what ends the loop.
    for (std::size_t at = 0; at < size || (at == 0 && size == 0); at += piece) {
        if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const std::size_t n = std::min(piece, size - at);
        auto result = SendAll(fd, reinterpret_cast<const std::uint8_t*>(answer.data()) + at, n,
                              Options.RequestTimeoutMs);
        sent += result.Count;
        if (result.Count < n || n == 0) break;
    }
    Log.Line("connection %u: answer %zu of %zu bytes", id, sent, answer.size());
    Linger(fd);
}

// Used for requests turned away before make runs; fault rules do not touch these answers. The
// request's body may still be unread at this point, and Linger takes it in before the close.
void TServer::SendPlain(int fd, unsigned id, int status) {
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(fd, reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size(),
            Options.RequestTimeoutMs);
    Log.Line("connection %u: answer %d", id, status);
    Linger(fd);
}

void TServer::Handle(int fd, unsigned id) {
    // One deadline covers head and body together, so time spent on the head is missing for the
    // body. Running make and sending have limits of their own.
    const auto deadline = TClock::now() + std::chrono::milliseconds(Options.RequestTimeoutMs);
    TRequest request;
    std::string body;
    if (!ReadHead(fd, id, deadline, request, body)) return;
    if (request.Method != "POST") return SendPlain(fd, id, 405);
    if (!request.Length || request.BadLength) return SendPlain(fd, id, 411);
    if (*request.Length > Options.MaxBody) return SendPlain(fd, id, 413);
    // ReadHead may have left part of the body, or more than all of it. With a length of 10 and 4
    // bytes in hand, 6 more are read; with 12 in hand, the resize drops the last 2.
    const std::size_t have = std::min(body.size(), *request.Length);
    body.resize(*request.Length);
    auto got = ReadFull(fd, reinterpret_cast<std::uint8_t*>(body.data()) + have, body.size() - have,
                        RemainingMs(deadline));
    if (have + got.Count < body.size()) {
        Log.Line("connection %u: body incomplete (%zu of %zu bytes)", id, have + got.Count,
                 body.size());
        return;
    }
    Log.Line("connection %u: body of %zu bytes", id, body.size());
    const auto stream = Build(id, body);
    // Taken only here, so requests that were refused or broke off use up no rule, while a failed
    // make does.
    const auto faults = Faults.Take();
    SendAnswer(fd, id, ComposeAnswer(stream ? &*stream : nullptr, faults), faults);
}

}  // namespace

// Wraps data in the gzip format without compressing it, as stored blocks of a 5-byte header and
// the bytes themselves. 100000 bytes become blocks of 65535 and 34465, 100028 bytes in all with
// the 10-byte header and 8-byte trailer.
std::string GzipStored(std::string_view data) {
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::size_t at = 0;
    // Runs at least once, since empty data still needs a final block.
    do {
        // A stored block keeps its length in 2 bytes, so 65535 is the most it can hold.
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        // The lowest bit marks the final block; the two bits above it, both 0, mean stored.
        out += static_cast<char>(at + n == data.size() ? 1 : 0);
        PutLe(out, static_cast<uint32_t>(n), 2);
        PutLe(out, static_cast<uint32_t>(~n & 0xFFFF), 2);
        out.append(data.substr(at, n));
        at += n;
    } while (at < data.size());
    // The trailer describes the data before coding: its checksum, then its length modulo 2^32.
    PutLe(out, Crc32(data), 4);
    PutLe(out, static_cast<uint32_t>(data.size()), 4);
    return out;
}

// Builds the whole answer, head and body, from the result stream, or a 500 with a short text when
// stream is null. Faults are gathered first and applied afterwards in a fixed order, so the order
// of rules matters only between two of the same kind, where the later wins.
std::string ComposeAnswer(const std::string* stream, const std::vector<TAnswerRule>& faults) {
    int status = stream ? 200 : 500;
    std::string body = stream ? *stream : "make left no build result stream\n";
    // The 500 answer carries no Content-Length, so its body ends with the connection, unless a
    // length or chunk fault changes that.
    bool hasLength = stream != nullptr;
    long lie = 0;
    std::size_t chunk = 0;
    bool badChunk = false, bareLf = false, interim = false, gzip = false;
    for (const auto& rule : faults) {
        switch (rule.Kind) {
            case TAnswerFault::Status: status = static_cast<int>(rule.Arg); break;
            case TAnswerFault::Chunked: chunk = static_cast<std::size_t>(rule.Arg); break;
            case TAnswerFault::BadChunk: badChunk = true; break;
            case TAnswerFault::Length: lie = rule.Arg, hasLength = true; break;
            case TAnswerFault::Continue: interim = true; break;
            case TAnswerFault::BareLf: bareLf = true; break;
            case TAnswerFault::Gzip: gzip = true; break;
            // The kinds left out here concern the sending and are handled in SendAnswer.
            default: break;
        }
    }
    if (badChunk && chunk == 0) chunk = 1000;
    // Comes before the length and the chunks are worked out, as both count the coded bytes.
    if (gzip) body = GzipStored(body);
    const char* eol = bareLf ? "\n" : "\r\n";
    std::string out;
    if (interim) out.append("HTTP/1.1 100 Continue").append(eol).append(eol);
    out.append("HTTP/1.1 ").append(std::to_string(status)).append(" ").append(Reason(status)).append(eol);
    out.append("Server: compile-server").append(eol);
    out.append("Content-Type: application/octet-stream").append(eol);
    if (gzip) out.append("Content-Encoding: gzip").append(eol);
    // Chunks take precedence: with them no Content-Length is sent, and a length fault has no
    // effect.
    if (chunk > 0) {
        out.append("Transfer-Encoding: chunked").append(eol);
    } else if (hasLength) {
        // Kept from going negative: a body of 3 bytes with length=-5 announces 0.
        const long length = std::max<long>(0, static_cast<long>(body.size()) + lie);
        out.append("Content-Length: ").append(std::to_string(length)).append(eol);
    }
    out.append("Connection: close").append(eol).append(eol);
    if (chunk == 0) return out.append(body);
    // 2500 bytes in chunks of 1000 go out as 3e8, 3e8 and 1f4. An empty body skips the loop and
    // leaves just the closing zero chunk. These lines end in "\r\n" even under barelf, which
    // changes only the head.
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::size_t n = std::min(chunk, body.size() - at);
        // The last chunk promises more than it brings.
        const bool last = at + n >= body.size();
        out.append(Hex(n + (badChunk && last ? 16 : 0))).append("\r\n");
        out.append(body, at, n).append("\r\n");
    }
    return out.append("0\r\n\r\n");
}

// Blocks until SIGTERM or SIGINT and then returns an empty text; a failed start returns its error
// at once. The handlers are set before Start, so a signal that arrives during it is noticed as
// soon as Serve begins.
std::string RunCompileServer(const TCompileServerOptions& options) {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // server.
    signal(SIGPIPE, SIG_IGN);
    TServer server(options);
    auto error = server.Start();
    if (!error.empty()) return error;
    server.Serve();
    return {};
}
