// The compile server's client against real servers in the test's private
// network: the stand-in compile server with its faults, lighttpd and
// tinyproxy on 127.0.0.2, and a listener of the test's own that keeps the
// request's bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/http/httpclient.h"
#include "editor/settings/httpconfig.h"
#include "model/messagelist.h"
#include "tests/support/httpservers.h"
#include "tests/support/netnamespace.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

const bool NetworkEntered = (UsePrivateNetwork(), true);

// A build result stream as a stub make leaves it: one device record.
const std::string Stream("\x01\x03\x08\x00\x00" "firmware", 13);

// Takes one connection, keeps every byte of its request (head and the body
// its Content-Length announces) and answers with answer.
class TRequestCatcher {
  public:
    TRequestCatcher(std::uint16_t port, std::string answer) : Answer(std::move(answer)) {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, TestServerAddress, &address.sin_addr);
        Listening = bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    listen(Listener, 1) == 0;
        if (Listening) Thread = std::thread([this] { Serve(); });
    }
    ~TRequestCatcher() {
        shutdown(Listener, SHUT_RDWR);
        if (Thread.joinable()) Thread.join();
        close(Listener);
    }
    // What came, once the connection has been answered.
    const std::string& Request() {
        if (Thread.joinable()) Thread.join();
        return Received;
    }
    bool Listening = false;

  private:
    void Serve() {
        int fd = accept(Listener, nullptr, nullptr);
        if (fd < 0) return;
        timeval limit{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char block[4096];
        std::size_t want = std::string::npos;
        while (want == std::string::npos || Received.size() < want) {
            ssize_t n = recv(fd, block, sizeof block, 0);
            if (n <= 0) break;
            Received.append(block, static_cast<std::size_t>(n));
            auto end = Received.find("\r\n\r\n");
            auto length = Received.find("Content-Length: ");
            if (want == std::string::npos && end != std::string::npos && length < end)
                want = end + 4 + std::stoul(Received.substr(length + 16));
        }
        send(fd, Answer.data(), Answer.size(), MSG_NOSIGNAL);
        close(fd);
    }
    int Listener = -1;
    std::string Answer;
    std::string Received;
    std::thread Thread;
};

class HttpClientTest : public testing::Test {
  protected:
    HttpClientTest() : Config(THTTPConfig::Create(), &THTTPConfig::Free) {
        fs::create_directories(BuildRoot);
        fs::create_directories(Work);
        WriteWholeFile(Export, ExportBytes);
        Config->SetHost(TestServerAddress);
        Config->SetUrl("compile/x");
    }

    bool Post(bool alternative = false) {
        TServerPost post{Messages, BuildRoot,
                         [this](std::string_view stream) {
                             Streams.emplace_back(stream);
                             return true;
                         },
                         Limits,
                         {}};
        return PostExportToServer(*Config, Export, alternative, post);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : Messages.GetLines()) lines.push_back(line.Text);
        return lines;
    }

    // A stand-in installed tree whose make leaves Stream as the build result.
    std::string StubRoot() {
        const std::string root = Temp / "stub";
        fs::create_directories(root + "/make");
        std::string script = "#!/bin/sh\nprintf '";
        for (unsigned char c : Stream) script += "\\" + std::to_string(c / 64) +
                                                 std::to_string(c / 8 % 8) + std::to_string(c % 8);
        WriteWholeFile(root + "/make/make", script + "' > \"$1.general\"\n");
        fs::permissions(root + "/make/make", fs::perms::owner_all);
        return root;
    }

    void StartServer(const std::string& root, const std::vector<std::string>& faults = {}) {
        std::string error;
        ASSERT_TRUE(StartCompileServer(Server, root, Work, Temp / "server.log", faults, error))
            << error;
    }

    TTempFolder Temp;
    const std::string BuildRoot = Temp / "build-root";
    const std::string Work = Temp / "work";
    const std::string Export = Temp / "X1.des";
    const std::string ExportBytes = "<?xml version='1.0'?><A><I>1</I></A>\n";
    std::unique_ptr<THTTPConfig, void (*)(THTTPConfig*)> Config;
    TMessageList Messages;
    std::vector<std::string> Streams;
    THttpLimits Limits{5000, 5000};
    TServerProcess Server;
};

TEST(Base64Test, EncodesTheStandardVectors) {
    const std::pair<std::string, const char*> rows[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : rows)
        EXPECT_EQ(Base64Encode(plain), encoded);
}

struct TRequestCase {
    const char* Name;
    bool UseProxy;
    const char* User;
    const char* Password;
    std::uint16_t Reached;  // the port the request must arrive at
    const char* Authorization;  // the line expected, or "" for none
};

void PrintTo(const TRequestCase& row, std::ostream* out) { *out << row.Name; }

class RequestBytesTest : public HttpClientTest, public testing::WithParamInterface<TRequestCase> {};

TEST_P(RequestBytesTest, SendsTheRequestByteForByte) {
    const TRequestCase& row = GetParam();
    Config->SetHost("compile.example");
    Config->SetUseProxy(row.UseProxy);
    Config->SetProxy(TestServerAddress);
    Config->SetPort(TestProxyPort);
    Config->SetUser(row.User);
    Config->SetPassword(row.Password);
    if (!row.UseProxy) Config->SetHost(TestServerAddress);
    TRequestCatcher catcher(row.Reached, "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n" + Stream);
    ASSERT_TRUE(catcher.Listening);

    ASSERT_TRUE(Post()) << testing::PrintToString(Lines());
    const std::string server = row.UseProxy ? "compile.example" : TestServerAddress;
    EXPECT_EQ(catcher.Request(),
              "POST http://" + server + "/compile/x HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Content-Type: form-data\r\n"
              "Accept-Encoding: gzip, deflate\r\n"
              "User-Agent: TOVALIK\r\n"
              "Host: " + server + "\r\n"
              "Connection: close\r\n"
              "Cache-Control: no-cache\r\n"
              "Content-Length: " + std::to_string(ExportBytes.size()) + "\r\n" +
              row.Authorization + "\r\n" + ExportBytes);
    EXPECT_THAT(Streams, ElementsAre(Stream));
    EXPECT_THAT(Lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RequestBytesTest,
    testing::Values(
        TRequestCase{"ThroughAProxy", true, "Aladdin", "open sesame", TestProxyPort,
                     "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"},
        TRequestCase{"ProxyOffIsPort80", false, "Aladdin", "open sesame", 80, ""},
        TRequestCase{"EmptyPassword", true, "Aladdin", "", TestProxyPort, ""},
        TRequestCase{"EmptyUser", true, "", "open sesame", TestProxyPort, ""}),
    [](const testing::TestParamInfo<TRequestCase>& info) { return info.param.Name; });

struct TFaultCase {
    const char* Name;
    std::vector<std::string> Faults;
    const char* Line;  // the error line, or "" when the stream is read
};

void PrintTo(const TFaultCase& row, std::ostream* out) { *out << row.Name; }

class FaultTest : public HttpClientTest, public testing::WithParamInterface<TFaultCase> {};

TEST_P(FaultTest, EveryFaultyServerEndsInAnErrorLine) {
    const TFaultCase& row = GetParam();
    StartServer(StubRoot(), row.Faults);
    // Short enough for silence to end the test soon, long enough that the
    // slow server's pauses stay within it.
    Limits.IdleMs = 1500;

    const bool posted = Post();
    const std::string line = row.Line;
    EXPECT_EQ(posted, line.empty());
    if (line.empty()) {
        EXPECT_THAT(Lines(), IsEmpty());
        EXPECT_THAT(Streams, ElementsAre(Stream));
    } else {
        EXPECT_THAT(Lines(), ElementsAre("Error: " + line));
        EXPECT_THAT(Streams, IsEmpty());
    }
    // The server took the export whole, and the answer's file is gone.
    EXPECT_EQ(ReadWholeFile(Work + "/P1/x.xml"), ExportBytes);
    EXPECT_THAT(fs::is_empty(BuildRoot), true);
}

const char* const PostFailed = "Unable to post data to the server 127.0.0.2";

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(TFaultCase{"None", {}, ""},
                    // Eight pauses of 400 ms: longer than the limit in all,
                    // each within it.
                    TFaultCase{"SlowWithinTheLimit", {"slow=400"}, ""},
                    TFaultCase{"Chunked", {"chunked=4"}, ""},
                    TFaultCase{"Interim100", {"continue"}, ""},
                    TFaultCase{"BareLineFeeds", {"barelf"}, ""},
                    TFaultCase{"AllTogether", {"continue", "barelf", "chunked=5"}, ""},
                    TFaultCase{"Silence", {"silence"}, PostFailed},
                    TFaultCase{"CloseAtOnce", {"close"}, PostFailed},
                    TFaultCase{"CloseInTheHead", {"close=20"}, PostFailed},
                    TFaultCase{"CloseInTheBody", {"close=128"}, PostFailed},
                    TFaultCase{"LengthTooLong", {"length=+4"}, PostFailed},
                    TFaultCase{"LengthTooShort", {"length=-4"}, PostFailed},
                    TFaultCase{"BrokenChunk", {"badchunk"}, PostFailed},
                    TFaultCase{"Gzip", {"gzip"}, "Server error"},
                    TFaultCase{"Status503", {"status=503"},
                               "Server error \" 503 Service Unavailable\""},
                    // Nothing but the head of an answer that is not read counts.
                    TFaultCase{"Status404WithALyingLength", {"status=404", "length=+50"},
                               "Server error \" 404 Not Found\""}),
    [](const testing::TestParamInfo<TFaultCase>& info) { return info.param.Name; });

TEST_F(HttpClientTest, AServerThatDripsWithinTheIdleLimitMeetsTheDeadline) {
    // A byte every 100 ms: the answer would take seconds, each step well
    // within the idle limit.
    StartServer(StubRoot(), {"drip=100"});
    Limits.IdleMs = 1000;
    Limits.DeadlineMs = 1500;

    EXPECT_FALSE(Post());
    EXPECT_THAT(Lines(), ElementsAre(std::string("Error: ") + PostFailed));
    EXPECT_THAT(Streams, IsEmpty());
    EXPECT_THAT(fs::is_empty(BuildRoot), true);
}

TEST_F(HttpClientTest, AMakeThatLeavesNoStreamIsAServerError) {
    const std::string root = Temp / "empty-root";
    fs::create_directories(root + "/make");
    WriteWholeFile(root + "/make/make", "#!/bin/sh\nexit 0\n");
    fs::permissions(root + "/make/make", fs::perms::owner_all);
    StartServer(root);
    EXPECT_FALSE(Post());
    EXPECT_THAT(Lines(), ElementsAre("Error: Server error \" 500 Internal Server Error\""));
    EXPECT_THAT(Streams, IsEmpty());
}

struct TNoServerCase {
    const char* Name;
    bool UseProxy;
    const char* Host;
    int32_t Port;
    const char* Line;
};

TEST_F(HttpClientTest, AServerThatCannotBeReachedIsNamed) {
    const TNoServerCase rows[] = {
        {"nothing listens", false, "127.0.0.3", 8888,
         "Error: Unable to open connection to the server 127.0.0.3"},
        {"no such name", false, "no-such-host.invalid", 80,
         "Error: Unable to open connection to the server no-such-host.invalid"},
        {"port 0", true, TestServerAddress, 0,
         "Error: Unable to open connection to the server 127.0.0.2"},
        {"port above 65535", true, TestServerAddress, 65616,
         "Error: Unable to open connection to the server 127.0.0.2"},
    };
    // Something listens on 80, which is also 65616 cut to 16 bits: a bad
    // port must not reach it.
    TRequestCatcher on80(80, "HTTP/1.1 200 OK\r\n\r\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Messages.Clear();
        Config->SetHost(row.Host);
        Config->SetUseProxy(row.UseProxy);
        Config->SetProxy(row.Host);
        Config->SetPort(row.Port);
        EXPECT_FALSE(Post());
        EXPECT_THAT(Lines(), ElementsAre(row.Line));
    }
    EXPECT_THAT(Streams, IsEmpty());
}

TEST_F(HttpClientTest, AnExportThatCannotBeReadIsNotPosted) {
    StartServer(StubRoot());
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        Messages.Clear();
        fs::remove(Export);
        if (!missing) WriteWholeFile(Export, "");
        EXPECT_FALSE(Post());
        EXPECT_THAT(Lines(), ElementsAre(std::string("Error: ") + PostFailed));
    }
    EXPECT_FALSE(fs::exists(Work + "/P1"));
    EXPECT_THAT(Streams, IsEmpty());
}

TEST_F(HttpClientTest, TheAlternativeServerIsPostedToWhenAskedFor) {
    StartServer(StubRoot());
    Config->SetHost("127.0.0.3");
    Config->SetAltHost(TestServerAddress);
    EXPECT_FALSE(Post(false));
    EXPECT_TRUE(Post(true));
    EXPECT_THAT(Lines(),
                ElementsAre("Error: Unable to open connection to the server 127.0.0.3"));
    EXPECT_THAT(Streams, ElementsAre(Stream));
}

TEST_F(HttpClientTest, TheRealRoadAnswersWithTheStreamMakeLeft) {
    StartServer(StageDir().string());
    // The server answers once the whole build has run.
    Limits = THttpLimits();
    const std::string sample = ReadWholeFile((SourceDir() / "data/samples/two-devices.xml").string());
    WriteWholeFile(Export, sample);
    ASSERT_TRUE(Post()) << testing::PrintToString(Lines());
    ASSERT_EQ(Streams.size(), 1u);
    EXPECT_EQ(Streams[0], ReadWholeFile(Work + "/P1/x.general"));
    EXPECT_EQ(ReadWholeFile(Work + "/P1/x.xml"), sample);
}

TEST_F(HttpClientTest, ThroughTinyproxyOnlyTheRightPasswordPasses) {
    StartServer(StubRoot());
    TServerProcess proxy;
    std::string error;
    ASSERT_TRUE(StartTinyproxy(proxy, "Aladdin", "sesame", Temp.Path(), error)) << error;
    Config->SetUseProxy(true);
    Config->SetProxy(TestServerAddress);
    Config->SetPort(TestProxyPort);
    Config->SetUser("Aladdin");

    Config->SetPassword("sesame");
    EXPECT_TRUE(Post()) << testing::PrintToString(Lines());
    EXPECT_THAT(Streams, ElementsAre(Stream));

    Config->SetPassword("wrong");
    Streams.clear();
    EXPECT_FALSE(Post());
    EXPECT_THAT(Streams, IsEmpty());
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_THAT(Lines()[0], StartsWith("Error: Server error \" 40"));
    // Only the first post reached the server.
    EXPECT_TRUE(fs::exists(Work + "/P1"));
    EXPECT_FALSE(fs::exists(Work + "/P2"));
    EXPECT_THAT(fs::is_empty(BuildRoot), true);
}

TEST_F(HttpClientTest, AMissingUrlOnLighttpdIsAServerError) {
    const std::string documents = Temp / "documents";
    fs::create_directories(documents + "/compile");
    WriteWholeFile(documents + "/compile/stream", Stream);
    TServerProcess lighttpd;
    std::string error;
    ASSERT_TRUE(StartLighttpd(lighttpd, documents, Temp.Path(), error)) << error;

    Config->SetUrl("compile/none");
    EXPECT_FALSE(Post());
    EXPECT_THAT(Lines(), ElementsAre("Error: Server error \" 404 Not Found\""));
    EXPECT_THAT(Streams, IsEmpty());

    Messages.Clear();
    Config->SetUrl("compile/stream");
    EXPECT_TRUE(Post()) << testing::PrintToString(Lines());
    EXPECT_THAT(Streams, ElementsAre(Stream));
}

}  // namespace
