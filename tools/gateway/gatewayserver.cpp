#include "tools/gateway/gatewayserver.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/gateway/controllerside.h"
#include "tools/gateway/faultplan.h"
#include "tools/gateway/serverlog.h"
#include "tools/gateway/socketio.h"

using namespace simu;

namespace {

volatile sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

constexpr std::size_t MaxControlFile = 64 * 1024;
constexpr std::size_t MaxDrain = 128 * 1024;
constexpr int DrainQuietMs = 50;
// However slowly the bytes behind a refused header trickle in, the drain
// ends after this long.
constexpr int DrainLimitMs = 300;
// Each connection has a thread of its own; more than this are refused.
constexpr std::size_t MaxConnections = 64;
// How often the listener looks at the stop flag when no signal woke it.
constexpr int StopCheckMs = 200;

// One client's connection, served by its own thread so that a client that is
// slow to send or to take its answer holds no other.
struct TConnection {
    // -1 once closed. Only the connection's own thread closes it, under the
    // connections' lock, so the listener may shut it down under that lock.
    int Fd = -1;
    unsigned Id = 0;
    std::thread Thread;
    std::atomic<bool> Done{false};
};

class TGateway {
  public:
    TGateway(TGatewayOptions& options, std::string_view password)
        : Options(options), Controller(password) {}

    std::string Start();
    void Serve();

  private:
    void Accept();
    void ServeConnection(TConnection& connection);
    // Handles one request of a readable connection; false when the
    // connection is to end.
    bool ServeRequest(TConnection& connection);
    void TakeControlFile();
    void Drain(int fd);
    bool SendAnswer(TConnection& connection, const std::vector<std::uint8_t>& answer,
                    const std::optional<TFaultRule>& fault);
    // Closes the connection's socket unless it is closed already; a reset
    // makes the client see a dropped connection rather than an orderly end.
    void CloseConnection(TConnection& connection, bool reset = false);
    // Joins the threads of the connections that have ended.
    void Reap();

    TGatewayOptions& Options;
    TControllerSide Controller;
    TFixtureMemory Memory;
    TFaultPlan Faults;
    // The control file, the fault rules and the memory are shared by the
    // connections: one request at a time works on them. The controller
    // side's key table is fixed before the first connection, so deciphering
    // needs no lock.
    std::mutex StateLock;
    TServerLog Log{"gateway"};
    int Listener = -1;
    std::mutex ConnectionsLock;
    std::list<TConnection> Connections;
    std::atomic<bool> Stopping{false};
    unsigned NextId = 1;
};

std::string TGateway::Start() {
    if (!Log.Open(Options.LogFile)) return "cannot open log file " + Options.LogFile.string();
    for (const auto& rule : Options.Faults) {
        auto error = Faults.Add(rule);
        if (!error.empty()) return "fault '" + rule + "': " + error;
    }
    auto error = Memory.Load(Options.Fixture);
    if (!error.empty()) return "fixture " + error;
    std::uint16_t port = 0;
    Listener = ListenLoopback("127.0.0.1", Options.Port, port, error);
    if (Listener < 0) return error;
    if (Options.Port == 0) {
        std::printf("%u\n", port);
        std::fflush(stdout);
    }
    Log.Line("listening on 127.0.0.1:%u with %zu devices", port, Memory.Devices().size());
    return {};
}

void TGateway::Serve() {
    while (!StopRequested) {
        pollfd listener{Listener, POLLIN, 0};
        int n = poll(&listener, 1, StopCheckMs);
        if (n < 0 && errno != EINTR) {
            Log.Line("poll failed: %s", std::strerror(errno));
            break;
        }
        Reap();
        if (n > 0 && (listener.revents & POLLIN) != 0) Accept();
    }
    // Every wait of a connection ends once its socket is shut down.
    Stopping = true;
    {
        std::lock_guard<std::mutex> hold(ConnectionsLock);
        for (TConnection& c : Connections)
            if (c.Fd >= 0) shutdown(c.Fd, SHUT_RDWR);
    }
    // Each thread closes its own socket before it ends.
    for (TConnection& c : Connections) c.Thread.join();
    Connections.clear();
    close(Listener);
    Log.Line("stopped");
}

void TGateway::Reap() {
    for (auto at = Connections.begin(); at != Connections.end();) {
        if (at->Done) {
            at->Thread.join();
            at = Connections.erase(at);
        } else {
            ++at;
        }
    }
}

void TGateway::Accept() {
    int fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (Connections.size() >= MaxConnections) {
        Log.Line("connection refused: %zu connections are open", Connections.size());
        close(fd);
        return;
    }
    int on = 1;
    // Split answers must leave as separate segments.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    TConnection& connection = Connections.emplace_back();
    connection.Fd = fd;
    connection.Id = NextId++;
    Log.Line("connection %u: opened", connection.Id);
    // The stop signals go to the listener's thread, whose poll they break.
    sigset_t stops, old;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, &old);
    connection.Thread = std::thread(&TGateway::ServeConnection, this, std::ref(connection));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void TGateway::CloseConnection(TConnection& connection, bool reset) {
    std::lock_guard<std::mutex> hold(ConnectionsLock);
    if (connection.Fd < 0) return;
    if (reset)
        CloseWithReset(connection.Fd);
    else
        close(connection.Fd);
    connection.Fd = -1;
}

void TGateway::ServeConnection(TConnection& connection) {
    for (;;) {
        int ready = WaitFor(connection.Fd, POLLIN, Options.IdleTimeoutMs);
        if (Stopping) break;
        if (ready == 0) {
            Log.Line("connection %u: idle, closed", connection.Id);
            break;
        }
        if (ready < 0 || !ServeRequest(connection)) break;
    }
    CloseConnection(connection);
    connection.Done = true;
}

void TGateway::TakeControlFile() {
    if (Options.ControlFile.empty()) return;
    std::ifstream in(Options.ControlFile, std::ios::binary);
    if (!in) return;
    std::string text;
    text.resize(MaxControlFile);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    std::error_code ec;
    std::filesystem::remove(Options.ControlFile, ec);
    auto errors = Faults.AddLines(text);
    for (std::size_t at = 0; at < errors.size();) {
        auto end = errors.find('\n', at);
        Log.Line("control file: %s", errors.substr(at, end - at).c_str());
        at = end + 1;
    }
}

// After a refused header the length of any data behind it is unknown; what
// the client sent with it is read and dropped so the next request starts clean.
void TGateway::Drain(int fd) {
    std::uint8_t scrap[4096];
    std::size_t total = 0;
    const auto deadline = DeadlineIn(DrainLimitMs);
    while (total < MaxDrain) {
        const int wait = StepLimit(DrainQuietMs, deadline);
        if (wait == 0) break;
        auto r = ReadSome(fd, scrap, sizeof scrap, wait);
        if (r.Count == 0) break;
        total += r.Count;
    }
}

bool TGateway::SendAnswer(TConnection& connection, const std::vector<std::uint8_t>& answer,
                          const std::optional<TFaultRule>& fault) {
    std::size_t size = answer.size();
    std::size_t piece = size;
    if (fault && fault->Kind == TFaultKind::Reset) {
        Log.Line("connection %u: reset instead of the answer", connection.Id);
        CloseConnection(connection, true);
        return false;
    }
    if (fault && fault->Kind == TFaultKind::Silence) {
        Log.Line("connection %u: no answer", connection.Id);
        return true;
    }
    if (fault && fault->Kind == TFaultKind::Short) size = std::min<std::size_t>(size, fault->Arg);
    if (fault && fault->Kind == TFaultKind::Split) piece = fault->Arg;
    Log.Line("connection %u: answer %02x (%s), %zu of %zu bytes%s", connection.Id,
             answer[ReplyCodeOffset], ResultCodeName(answer[ReplyCodeOffset]), size, answer.size(),
             piece < size ? ", split" : "");
    // The client has the time limit to take the whole answer; the pauses
    // between the pieces of a split one are the gateway's own.
    auto deadline = DeadlineIn(Options.RequestTimeoutMs);
    for (std::size_t at = 0; at < size; at += piece) {
        if (at > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Options.SplitDelayMs));
            deadline += std::chrono::milliseconds(Options.SplitDelayMs);
        }
        auto sent = SendAll(connection.Fd, answer.data() + at, std::min(piece, size - at),
                            RemainingMs(deadline));
        if (sent.Closed || sent.Failed || sent.TimedOut) {
            Log.Line("connection %u: answer not sent, closed", connection.Id);
            return false;
        }
    }
    return true;
}

bool TGateway::ServeRequest(TConnection& connection) {
    const unsigned id = connection.Id;
    std::uint8_t head[TRequestHeader::Size];
    auto got = ReadFull(connection.Fd, head, sizeof head, Options.RequestTimeoutMs);
    if (got.Count < sizeof head) {
        if (Stopping) return false;  // the stop shut the socket down
        if (got.Count == 0 && got.Closed)
            Log.Line("connection %u: closed by the client", id);
        else
            Log.Line("connection %u: incomplete request (%zu of %zu bytes), closed", id,
                     got.Count, sizeof head);
        return false;
    }

    TRequest request;
    std::vector<std::uint8_t> data;
    const bool admitted = Controller.DecodeHeader(head, request);
    if (!admitted) {
        Log.Line("connection %u: request refused, wrong password", id);
        Drain(connection.Fd);
    } else {
        data.resize(TControllerSide::DataSize(request));
        got = ReadFull(connection.Fd, data.data(), data.size(), Options.RequestTimeoutMs);
        if (got.Count < data.size()) {
            Log.Line("connection %u: %s: data incomplete (%zu of %zu bytes), closed", id,
                     DescribeRequest(request).c_str(), got.Count, data.size());
            return false;
        }
        Controller.DecipherData(data.data(), data.size());
        Log.Line("connection %u: request %s", id, DescribeRequest(request).c_str());
    }
    std::optional<TFaultRule> fault;
    std::vector<std::uint8_t> answer;
    {
        std::lock_guard<std::mutex> hold(StateLock);
        TakeControlFile();
        // A refused request names no device that can be trusted: only rules
        // for any device apply to it.
        fault = Faults.Take(admitted ? std::optional<std::uint32_t>(request.Device) : std::nullopt);
        if (fault && fault->Kind == TFaultKind::Busy)
            answer = TControllerSide::CodeOnly(prUpdating);
        else if (fault && fault->Kind == TFaultKind::Code)
            answer = TControllerSide::CodeOnly(static_cast<std::uint8_t>(fault->Arg));
        else if (!admitted)
            answer = TControllerSide::CodeOnly(prPassword);
        else
            answer = Controller.Answer(request, data.data(), Memory);
    }
    if (fault) Log.Line("connection %u: fault %s", id, TFaultPlan::KindName(fault->Kind));
    return SendAnswer(connection, answer, fault);
}

}  // namespace

std::string RunGateway(TGatewayOptions& options) {
    // The password lives on only inside the controller side, which wipes it.
    auto gateway = std::make_unique<TGateway>(options, options.Password);
    WipeSecret(options.Password.data(), options.Password.size());
    options.Password.clear();

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto error = gateway->Start();
    if (!error.empty()) return error;
    gateway->Serve();
    return {};
}
