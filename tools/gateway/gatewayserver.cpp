#include "tools/gateway/gatewayserver.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "tools/gateway/controllerside.h"
#include "tools/gateway/faultplan.h"
#include "tools/gateway/serverlog.h"
#include "tools/gateway/socketio.h"

using namespace simu;

namespace {

using TClock = std::chrono::steady_clock;

volatile sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

constexpr std::size_t MaxControlFile = 64 * 1024;
constexpr std::size_t MaxDrain = 128 * 1024;
constexpr int DrainQuietMs = 50;

struct TClient {
    int Fd = -1;
    unsigned Id = 0;
    TClock::time_point Deadline;
};

class TGateway {
  public:
    TGateway(TGatewayOptions& options, std::string_view password)
        : Options(options), Controller(password) {}

    std::string Start();
    void Serve();

  private:
    void Accept();
    // Handles one request of a readable client; false when the connection ended.
    bool ServeRequest(TClient& client);
    void TakeControlFile();
    void Drain(int fd);
    bool SendAnswer(TClient& client, const std::vector<std::uint8_t>& answer,
                    const std::optional<TFaultRule>& fault);

    TGatewayOptions& Options;
    TControllerSide Controller;
    TFixtureMemory Memory;
    TFaultPlan Faults;
    TServerLog Log{"gateway"};
    int Listener = -1;
    std::vector<TClient> Clients;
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
        std::vector<pollfd> polls{{Listener, POLLIN, 0}};
        auto now = TClock::now();
        int timeout = Options.IdleTimeoutMs;
        for (const auto& c : Clients) {
            polls.push_back({c.Fd, POLLIN, 0});
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.Deadline - now);
            timeout = std::min<int>(timeout, std::max<int>(0, static_cast<int>(left.count())));
        }
        int n = poll(polls.data(), polls.size(), timeout);
        if (n < 0 && errno != EINTR) {
            Log.Line("poll failed: %s", std::strerror(errno));
            break;
        }
        now = TClock::now();
        std::vector<TClient> kept;
        for (std::size_t i = 0; i < Clients.size(); ++i) {
            auto& client = Clients[i];
            bool open = true;
            if (n > 0 && polls[i + 1].revents != 0)
                open = ServeRequest(client);
            else if (client.Deadline <= now) {
                Log.Line("connection %u: idle, closed", client.Id);
                close(client.Fd);
                open = false;
            }
            if (open) kept.push_back(client);
        }
        Clients.swap(kept);
        if (n > 0 && (polls[0].revents & POLLIN) != 0) Accept();
    }
    for (const auto& c : Clients) close(c.Fd);
    close(Listener);
    Log.Line("stopped");
}

void TGateway::Accept() {
    int fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int on = 1;
    // Split answers must leave as separate segments.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    TClient client{fd, NextId++, TClock::now() + std::chrono::milliseconds(Options.IdleTimeoutMs)};
    Log.Line("connection %u: opened", client.Id);
    Clients.push_back(client);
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
    while (total < MaxDrain) {
        auto r = ReadSome(fd, scrap, sizeof scrap, DrainQuietMs);
        if (r.Count == 0) break;
        total += r.Count;
    }
}

bool TGateway::SendAnswer(TClient& client, const std::vector<std::uint8_t>& answer,
                          const std::optional<TFaultRule>& fault) {
    std::size_t size = answer.size();
    std::size_t piece = size;
    if (fault && fault->Kind == TFaultKind::Reset) {
        Log.Line("connection %u: reset instead of the answer", client.Id);
        CloseWithReset(client.Fd);
        return false;
    }
    if (fault && fault->Kind == TFaultKind::Silence) {
        Log.Line("connection %u: no answer", client.Id);
        return true;
    }
    if (fault && fault->Kind == TFaultKind::Short) size = std::min<std::size_t>(size, fault->Arg);
    if (fault && fault->Kind == TFaultKind::Split) piece = fault->Arg;
    Log.Line("connection %u: answer %02x (%s), %zu of %zu bytes%s", client.Id,
             answer[ReplyCodeOffset], ResultCodeName(answer[ReplyCodeOffset]), size, answer.size(),
             piece < size ? ", split" : "");
    for (std::size_t at = 0; at < size; at += piece) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Options.SplitDelayMs));
        auto sent = SendAll(client.Fd, answer.data() + at, std::min(piece, size - at),
                            Options.RequestTimeoutMs);
        if (sent.Closed || sent.Failed || sent.TimedOut) {
            Log.Line("connection %u: answer not sent, closed", client.Id);
            close(client.Fd);
            return false;
        }
    }
    return true;
}

bool TGateway::ServeRequest(TClient& client) {
    std::uint8_t head[TRequestHeader::Size];
    auto got = ReadFull(client.Fd, head, sizeof head, Options.RequestTimeoutMs);
    if (got.Count < sizeof head) {
        if (got.Count == 0 && got.Closed)
            Log.Line("connection %u: closed by the client", client.Id);
        else
            Log.Line("connection %u: incomplete request (%zu of %zu bytes), closed", client.Id,
                     got.Count, sizeof head);
        close(client.Fd);
        return false;
    }
    client.Deadline = TClock::now() + std::chrono::milliseconds(Options.IdleTimeoutMs);
    TakeControlFile();

    TRequest request;
    std::vector<std::uint8_t> data;
    const bool admitted = Controller.DecodeHeader(head, request);
    if (!admitted) {
        Log.Line("connection %u: request refused, wrong password", client.Id);
        Drain(client.Fd);
    } else {
        data.resize(TControllerSide::DataSize(request));
        got = ReadFull(client.Fd, data.data(), data.size(), Options.RequestTimeoutMs);
        if (got.Count < data.size()) {
            Log.Line("connection %u: %s: data incomplete (%zu of %zu bytes), closed", client.Id,
                     DescribeRequest(request).c_str(), got.Count, data.size());
            close(client.Fd);
            return false;
        }
        Controller.DecipherData(data.data(), data.size());
        Log.Line("connection %u: request %s", client.Id, DescribeRequest(request).c_str());
    }
    // A refused request names no device that can be trusted: only rules
    // for any device apply to it.
    auto fault =
        Faults.Take(admitted ? std::optional<std::uint32_t>(request.Device) : std::nullopt);
    std::vector<std::uint8_t> answer;
    if (fault && fault->Kind == TFaultKind::Busy)
        answer = TControllerSide::CodeOnly(prUpdating);
    else if (fault && fault->Kind == TFaultKind::Code)
        answer = TControllerSide::CodeOnly(static_cast<std::uint8_t>(fault->Arg));
    else if (!admitted)
        answer = TControllerSide::CodeOnly(prPassword);
    else
        answer = Controller.Answer(request, data.data(), Memory);
    if (fault) Log.Line("connection %u: fault %s", client.Id, TFaultPlan::KindName(fault->Kind));
    return SendAnswer(client, answer, fault);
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
