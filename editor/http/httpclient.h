// The compile server's client: one connection per compile, one HTTP/1.1
// POST of the compilation export (through a proxy when the settings say so),
// and the answer's body, a build result stream, handed to its reader. The
// exchange blocks the thread it runs on (the caller may hand it to another);
// every wait has its limit, and the whole exchange has one too.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class THTTPConfig;
class THttpAnswer;
class TMessageList;

// How long the client waits. The defaults are the editor's; tests shorten them.
struct THttpLimits {
    // For the connection to be accepted.
    int ConnectMs = 10000;
    // For a send or a receive to make any progress.
    int IdleMs = 120000;
    // For the whole exchange, from the connection to the answer's last byte:
    // a server that keeps sending a little within every idle limit is still
    // given up in the end.
    int DeadlineMs = 600000;
};

// The compile server is always reached on this port; only a proxy has a
// port of its own.
constexpr int32_t HttpServerPort = 80;

struct THttpConnection {
    int Socket = -1;
    sockaddr_in Address{};
    bool Proxy = false;
};

// The standard Base64 encoding, with "=" padding.
std::string Base64Encode(std::string_view bytes);

// The request head up to and including its empty line. The proxy's
// authorisation is sent only through a proxy and with both user and
// password given.
std::string BuildRequestHead(std::string_view server, std::string_view url,
                             std::string_view user, std::string_view password, bool proxy,
                             uint64_t length);

// Connects to the first IPv4 address of host. false, with nothing left
// open, when the name does not resolve, the port is outside 1..65535, or
// the connection is not accepted within the limit.
bool OpenConnection(THttpConnection& connection, const std::string& host, int32_t port,
                    bool proxy, const THttpLimits& limits);
void CloseConnection(THttpConnection& connection);

// Whether the body of an answer is read: only with status 200 and in no
// coding; of any other answer nothing but the head is looked at.
bool BodyIsRead(const THttpAnswer& answer);

// Sends the head and all of body, then reads the answer into answer: one
// whose body is read until the server closes, any other to the end of its
// head. false when a send or receive fails or stalls, the deadline passes,
// or the answer is broken, cut short or longer than its framing.
bool PostRequest(THttpConnection& connection, std::string_view server, std::string_view url,
                 std::string_view user, std::string_view password, std::string_view body,
                 THttpAnswer& answer, const THttpLimits& limits);

// What one server compile needs besides the settings.
struct TServerPost {
    // Where the error lines go.
    TMessageList& Messages;
    // The per-user build root; the answer is kept there while it is read.
    std::string BuildRoot;
    // The reader of the build result stream; false when it refused it.
    std::function<bool(std::string_view stream)> ReadStream;
    THttpLimits Limits;
    // Runs the network exchange, which blocks, and returns once it has
    // ended: the editor runs it on a thread of its own and keeps its windows
    // painting meanwhile. Empty: the exchange runs on the calling thread.
    // Nothing else of the post leaves the calling thread.
    std::function<void(const std::function<void()>& exchange)> RunExchange;
};

// Posts the export to the main server (or the alternative) as config says
// and hands the answer's body to post.ReadStream. false, with an error line
// naming the target, when the connection or the post failed or did not end
// within the deadline, and with the
// line "Server error" when the server answered anything but 200 with a body
// this client can read; false also when the reader refused the stream.
bool PostExportToServer(const THTTPConfig& config, const std::string& exportPath,
                        bool alternative, const TServerPost& post);
