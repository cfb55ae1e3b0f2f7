/*
 * Runs TNetLink against a real gateway process on the loopback address and judges it from both
 * ends. StartGateway launches the process on a fixture network and connects a new link; a test
 * then scans or exchanges packets. The results are compared with the devices the link holds, the
 * errors collected in Messages and the requests the gateway wrote to its log. Faults are injected
 * by gateway arguments, so the link itself runs unchanged.
 */
#include "simulator/netlink/netlink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/simulator/netlink/capturedmessages.h"
#include "tests/support/gatewayprocess.h"

using namespace simu;

namespace fs = std::filesystem;

namespace {

constexpr const char* Password = "Kessel42";

// Builds a read request as the gateway logs it: Read(3, 0, 0x010A, 3) gives "device=3
// command=103(read) space=6 bank=0 address=0x010a length=3". The longest possible numbers still
// fit in the buffer.
std::string Read(unsigned device, unsigned bank, unsigned address, unsigned length) {
    char line[120];
    std::snprintf(line, sizeof line,
                  "device=%u command=103(read) space=6 bank=%u address=0x%04x length=%u", device,
                  bank, address, length);
    return line;
}

// The request a scan sends first when its second argument is true. Without that argument the scan
// begins with its reads.
const std::string UpdateNetwork =
    "device=0 command=93(update-network) space=0 bank=0 address=0x0000 length=0";

// Devices, lists and parameters as one line each.
std::vector<std::string> Describe(const TDevices& devices) {
    std::vector<std::string> lines;
    for (const auto& device : devices) {
        std::string text = device->GetLabel() + ":";
        for (const auto& list : device->Lists) {
            text += " " + list->Name + "[";
            for (const auto& par : list->Pars) {
                // No space goes before the first parameter, which is recognised by the bracket
                // just written.
                if (text.back() != '[') text += " ";
                text += par->Name + ":" + std::to_string(par->Type) + (par->Writable ? ",w" : "");
            }
            text += "]";
        }
        lines.push_back(text);
    }
    return lines;
}

const std::vector<std::string> ExampleDevices = {
    "03-Boiler(ZUJ): Heating[Flow temp:2 Setpoint:2,w] Hot water[Pump:0,w Start time:3,w]",
    "07-Hall@AHU(KEP): Fans[Supply fan:0,w]",
};

class NetLink : public ::testing::Test {
  protected:
    // Starts the gateway on a fixture (the example by default) with these
    // extra arguments, and points a new link at it.
    void StartGateway(std::vector<std::string> args = {}, fs::path fixture = {}) {
        if (fixture.empty()) fixture = ExampleFixture();
        // These come after the caller's arguments and are the same for all the tests, so the log
        // is where Requests looks for it.
        args.insert(args.end(), {"--fixture", fixture.string(), "--log", LogFile().string(),
                                 "--split-delay", "1"});
        std::string error;
        ASSERT_TRUE(Gateway.Start(args, Password, error)) << error;
        // The link gets its timings here, so a test that wants others changes Timings before it
        // calls StartGateway.
        Link = std::make_unique<TNetLink>(Messages, Timings);
        Link->SetHost("127.0.0.1", Gateway.Port());
        std::string reason;
        ASSERT_TRUE(Link->Connect(reason)) << reason;
    }

    // The link goes first, so that it closes its connection while the gateway still runs.
    void TearDown() override {
        Link.reset();
        Gateway.Stop();
    }

    fs::path LogFile() const { return fs::path(Folder.Path()) / "gateway.log"; }
    // Covers the whole log since the gateway started. Tests that need the requests of one step
    // subtract the count from before it.
    std::vector<std::string> Requests() const { return LoggedRequests(LogFile()); }

    TTempFolder Folder;
    TGatewayProcess Gateway;
    TCapturedMessages Messages;
    TNetTimings Timings{5000, 5000, 10};
    std::unique_ptr<TNetLink> Link;
};

// After the update, the scan asks device 0 for the device numbers. Each device then gives 3 bytes
// at 0x010A and 5 bytes at 0x0A00, and the latter name the bank, address and length of its table:
// for device 3 that is bank 1, 0x2000 and 0xFD. Device 12 gets the first of these reads only and
// does not appear in the result.
TEST_F(NetLink, ScanOfTheExampleNetwork) {
    StartGateway();
    ASSERT_TRUE(Link->ScanNetwork(Password, true));
    EXPECT_EQ(Messages.Errors, std::vector<std::string>{});
    EXPECT_EQ(Describe(Link->GetDevices()), ExampleDevices);
    const std::vector<std::string> expected = {
        UpdateNetwork,         Read(0, 2, 0xF400, 256),  Read(3, 0, 0x010A, 3),
        Read(3, 0, 0x0A00, 5), Read(3, 1, 0x2000, 0xFD), Read(7, 0, 0x010A, 3),
        Read(7, 0, 0x0E00, 5), Read(7, 0, 0x3000, 0x7B), Read(12, 0, 0x010A, 3),
    };
    EXPECT_EQ(Requests(), expected);
    const TDevice* boiler = FindDevice(Link->GetDevices(), 3);
    ASSERT_NE(boiler, nullptr);
    EXPECT_EQ(boiler->FindList("Hot water")->FindPar("Start time")->Address, 0x010A);
    EXPECT_EQ(boiler->Kind, 0);
    // The password must not show up in the log in plain form.
    EXPECT_EQ(ReadText(LogFile()).find(Password), std::string::npos);

    // A second scan starts from nothing and finds the same.
    ASSERT_TRUE(Link->ScanNetwork(Password, false));
    // Equal to the first result, so the devices of the earlier scan were replaced and not added
    // to.
    EXPECT_EQ(Describe(Link->GetDevices()), ExampleDevices);
}

// One fault scenario and its outcome. A rule such as busy*3@0 names the fault, how often it
// strikes and the device it applies to. The short default for replyMs keeps the cases with a
// missing answer quick; the split cases raise it to 5000, because their answers arrive in many
// delayed pieces.
struct FaultCase {
    const char* what;
    std::vector<std::string> rules;
    bool scanned;
    std::vector<std::uint32_t> devices;
    std::vector<std::string> errors;
    int reconnects;  // connections the link opened after the first
    int replyMs = 400;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.what;
}

class NetLinkFaults : public NetLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NetLinkFaults, ScanOutcome) {
    const auto& c = GetParam();
    // Has to precede StartGateway, which creates the link with these timings.
    Timings.ReplyMs = c.replyMs;
    std::vector<std::string> args;
    // Every rule gets its own option, in the order of the case.
    for (const auto& rule : c.rules) args.insert(args.end(), {"--fault", rule});
    StartGateway(args);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Link->ScanNetwork(Password, true), c.scanned);
    // No wait outlasts its bound, even where the gateway never answers: an
    // unbounded one would hang here. The limit is only a safety net, far
    // above the bounds themselves, so a busy machine does not trip it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    std::vector<std::uint32_t> numbers;
    for (const auto& d : Link->GetDevices()) numbers.push_back(d->Number);
    EXPECT_EQ(numbers, c.devices);
    EXPECT_EQ(Messages.Errors, c.errors);
    const std::string log = ReadText(LogFile());
    // The gateway numbers its connections from 1. With 2 reconnects, connection 3 must be in the
    // log and connection 4 must not, which pins the count from both sides.
    EXPECT_NE(log.find("connection " + std::to_string(1 + c.reconnects) + ": opened"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("connection " + std::to_string(2 + c.reconnects) + ": opened"),
              std::string::npos)
        << log;
}

const std::string NoData = "Receive Data Failure";

// A connection reset once costs nothing, as the request is sent again on a new connection. A
// second reset in a row, or an answer that breaks off, loses only that device: the scan goes on
// with the next one and still succeeds. When device 0 stays silent there is no list to work
// through, so the scan fails.
INSTANTIATE_TEST_SUITE_P(
    Rules, NetLinkFaults,
    ::testing::Values(
        FaultCase{"busy three times", {"busy*3@0"}, true, {3, 7}, {}, 0},
        FaultCase{"every answer split in 3-byte pieces", {"split=3*all"}, true, {3, 7}, {}, 0, 5000},
        FaultCase{"answers split in 1-byte pieces", {"split=1*3"}, true, {3, 7}, {}, 0, 5000},
        FaultCase{"answer cut inside the head", {"short=3@3"}, true, {7}, {NoData}, 1},
        FaultCase{"answer cut inside the data", {"short=9@3"}, true, {7}, {NoData}, 1},
        FaultCase{"connection reset instead of an answer", {"reset@3"}, true, {3, 7}, {}, 1},
        FaultCase{"reset twice in a row", {"reset*2@3"}, true, {7}, {NoData}, 2},
        FaultCase{"gateway silent", {"silence@0"}, false, {}, {NoData}, 0},
        FaultCase{"a device answers with an error",
                  {"code=e0@7"},
                  true,
                  {3},
                  {"Error: response\ne0 (Error) received\nd0 (Data dump) expected"},
                  0},
        FaultCase{"a table chunk fails",
                  {"busy@3", "busy@3", "code=e5*all@3"},
                  true,
                  {7},
                  {"Error: response\ne5 (Retranslation fail) received\nd0 (Data dump) expected"},
                  0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(NetLink, BusyGatewayGetsAtMostRetriesPlusOneSends) {
    StartGateway({"--fault", "busy*all@0"});
    // Exchange is called directly here, without the scan that would otherwise set the password, so
    // the test sets it.
    TNetProtocol& protocol = Link->GetProtocol();
    protocol.SetPassword(Password);
    for (int retries : {0, 1, 2}) {
        SCOPED_TRACE(retries);
        // Counted anew in each round, because the log keeps growing.
        const std::size_t before = Requests().size();
        const std::size_t size = protocol.BuildUpdateNetwork();
        EXPECT_FALSE(Link->Exchange(protocol.GetPacket(), size, 0, prSuccess, retries));
        EXPECT_EQ(Requests().size() - before, static_cast<std::size_t>(retries + 1));
    }
    EXPECT_EQ(Messages.Errors.back(),
              "Error: response\ne6 (Updating) received\na0 (Success) expected");

    // A scan tries 31 times.
    const std::size_t before = Requests().size();
    EXPECT_FALSE(Link->ScanNetwork(Password, true));
    // The first send and 30 retries, all of them the update request. The scan stops there, so no
    // read of the device list adds to the count.
    EXPECT_EQ(Requests().size() - before, 31u);
    EXPECT_TRUE(Link->GetDevices().empty());
}

// The scan skips the update here, so the refused request is a read, and the message names the data
// dump it expected.
TEST_F(NetLink, WrongPasswordShowsTheResponseError) {
    StartGateway();
    EXPECT_FALSE(Link->ScanNetwork("Kessel43", false));
    EXPECT_EQ(Messages.Errors,
              std::vector<std::string>{
                  "Error: response\nc0 (Password) received\nd0 (Data dump) expected"});
    EXPECT_TRUE(Link->GetDevices().empty());
}

TEST_F(NetLink, RefusedConnectionIsReportedAndNothingIsScanned) {
    StartGateway();
    // Kept before the gateway stops, so that the new link aims at a port where nobody listens any
    // more.
    const std::uint16_t port = Gateway.Port();
    Link->Disconnect();
    Gateway.Stop();
    TNetLink link(Messages, Timings);
    link.SetHost("127.0.0.1", port);
    std::string reason;
    EXPECT_FALSE(link.Connect(reason));
    EXPECT_NE(reason.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << reason;
    EXPECT_NE(reason.find("refused"), std::string::npos) << reason;
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.ScanNetwork(Password, false));
    // The failed Connect told its reason only through the argument. The single error comes from
    // the scan, which tried to send without a connection.
    EXPECT_EQ(Messages.Errors, std::vector<std::string>{"Send Data Failure"});

    // Names under .invalid are reserved and never resolve, so this fails in the name lookup and
    // not in connecting.
    link.SetHost("no-such-host.invalid", port);
    EXPECT_FALSE(link.Connect(reason));
    EXPECT_NE(reason.find("no-such-host.invalid"), std::string::npos) << reason;
}

// The gateway drops a connection after one idle second and the test waits one and a half. Exchange
// has to notice the loss, connect again and repeat the request without reporting an error.
TEST_F(NetLink, ConnectionLostBetweenExchangesIsOpenedAgain) {
    StartGateway({"--idle-timeout", "1"});
    ASSERT_TRUE(Link->ScanNetwork(Password, false));
    // The gateway closes the idle connection; the next request finds out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TNetProtocol& protocol = Link->GetProtocol();
    const std::size_t size = protocol.BuildRead(3, msParameters, 0, 0x0100, 4);
    ASSERT_TRUE(Link->Exchange(protocol.GetPacket(), size, 4, prDataDump, RunRetries));
    // More than the 4 bytes asked for: the length of an answer may exceed that of the request, so
    // callers must not take the two as equal.
    EXPECT_EQ(protocol.GetDataLength(), 8u);
    EXPECT_EQ(protocol.GetPacket()[0], 0x42);
    EXPECT_EQ(Messages.Errors, std::vector<std::string>{});
}

// One device of model ZUQ whose table starts at address 0 of bank 1 with the
// given length; its single list's name ends with the table's last byte when
// it fits.
fs::path TableFixture(const fs::path& folder, unsigned length) {
    // Five bytes: bank 1, address 0 and the table's length.
    char descriptor[40];
    std::snprintf(descriptor, sizeof descriptor, "01 0000 %04x", length);
    WriteText(folder / "5" / "6-0-010a.hex", "\"ZUQ\"");
    WriteText(folder / "5" / "6-0-0a00.hex", descriptor);
    // Length 0 gets no table file. The test also keeps the unsigned subtractions below from
    // wrapping around.
    if (length >= 0x100) {
        // Places the content at the very end of the table. For length 1500 the 16 letters start at
        // 1484 and end at 1499, and the parameter's 38 bytes start at 1446, beyond the first 1024.
        // A chunk that is lost or misplaced therefore spoils the names or the address.
        const unsigned names = length - 16;
        const unsigned first = names - 38;
        char table[300];
        std::snprintf(table, sizeof table,
                      "@01 %04x @03 01 @04 %04x @17 \"Big\"\n"
                      "@%04x 00 \"Last\" @%04x 0200 @%04x 05\n"
                      "@%04x \"ABCDEFGHIJKLMNOP\"\n",
                      first, names, first, first + 26, first + 36, names);
        WriteText(folder / "5" / "6-1-0000.hex", table);
    }
    return folder;
}

struct ChunkCase {
    unsigned length;
    std::vector<unsigned> chunks;
};

void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.length;
}

class NetLinkChunks : public NetLink, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(NetLinkChunks, TableIsReadInPiecesOf1024) {
    const auto& c = GetParam();
    StartGateway({}, TableFixture(fs::path(Folder.Path()) / "fixture", c.length));
    ASSERT_TRUE(Link->ScanNetwork(Password, false));
    std::vector<std::string> expected;
    // For length 1500 this expects 1024 bytes at 0x0000 and 476 bytes at 0x0400.
    for (std::size_t j = 0; j < c.chunks.size(); ++j)
        expected.push_back(Read(5, 1, static_cast<unsigned>(1024 * j), c.chunks[j]));
    auto requests = Requests();
    // Guards the step over the first three requests, which read the device numbers, the model and
    // the table's descriptor.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(requests.begin() + 3, requests.end()), expected);
    ASSERT_EQ(Link->GetDevices().size(), 1u);
    const TDevice& device = *Link->GetDevices()[0];
    // A device with an empty table is still listed, with neither a name nor lists, and no table
    // read is sent for it.
    if (c.length == 0) {
        EXPECT_EQ(Describe(Link->GetDevices()), std::vector<std::string>{"05-(ZUQ):"});
    } else {
        // The last byte of the table is the list name's last letter.
        EXPECT_EQ(Describe(Link->GetDevices()),
                  std::vector<std::string>{"05-Big(ZUQ): ABCDEFGHIJKLMNOP[Last:2,w]"});
        EXPECT_EQ(device.Lists[0]->Pars[0]->Address, 0x0200);
    }
}

// Length 65535 is 63 * 1024 + 1023, hence 63 whole chunks and a last one of 1023. A last value of
// 0 adds no chunk.
std::vector<unsigned> Chunks(unsigned whole, unsigned last) {
    std::vector<unsigned> chunks(whole, 1024);
    if (last > 0) chunks.push_back(last);
    return chunks;
}

INSTANTIATE_TEST_SUITE_P(Lengths, NetLinkChunks,
                         ::testing::Values(ChunkCase{0, {}}, ChunkCase{1500, {1024, 476}},
                                           ChunkCase{2048, {1024, 1024}},
                                           // The last chunk asks for 1023 bytes and is
                                           // answered with 1024.
                                           ChunkCase{65535, Chunks(63, 1023)}),
                         [](const auto& info) {
                             return "length" + std::to_string(info.param.length);
                         });

}  // namespace
