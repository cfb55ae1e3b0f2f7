#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "simulator/netprotocol/netprotocol.h"
#include "tests/support/bytes.h"
#include "tests/support/gatewayprocess.h"
#include "tools/gateway/controllerside.h"
#include "tools/gateway/faultplan.h"
#include "tools/gateway/fixturememory.h"
#include "tools/gateway/socketio.h"

using namespace simu;

namespace fs = std::filesystem;

namespace {

constexpr const char* Password = "Kessel42";
constexpr int ReplyTimeoutMs = 5000;
// How long a test waits for an answer that must not come.
constexpr int SilenceMs = 300;

// Built by length and not up to a zero, so a terminating zero inside the range stays part of the
// string and can be compared.
std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// --- Fixture memory ----------------------------------------------------------

struct HexCase {
    const char* text;
    const char* bytes;  // expected, or the start of the error
};

TEST(GatewayFixture, ReadsTheTextForm) {
    // An @ sets the offset, in hex, at which the next bytes go. Gaps are filled with zeros, so "@3
    // ff" gives three zeros and FF. Offsets may go back: "@4 11 @1 22" puts 22 at 1 and 11 at 4,
    // five bytes in all. Quoted text gives its character codes.
    const HexCase rows[] = {
        {"01 0203\n", "01 02 03"},         {"# a comment 99\nab # another\r\ncd", "AB CD"},
        {"\"ZUJ\" 00", "5A 55 4A 00"},     {"@3 ff", "00 00 00 FF"},
        {"@4 11 @1 22", "00 22 00 00 11"}, {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(TFixtureMemory::ParseHexText(row.text, out), "");
        EXPECT_EQ(ToHex(out), row.bytes);
    }
}

TEST(GatewayFixture, RefusesBadTextWithItsLine) {
    const HexCase rows[] = {
        {"00\n\n012", "line 3: odd number of hex digits"},
        {"00\n\"open", "line 2: text without its closing quote"},
        {"\"two\nlines\"", "line 1: text without its closing quote"},
        {"0x12", "line 1: odd number of hex digits"},
        {"zz", "line 1: unexpected character"},
        {"@10000 00", "line 1: offset is not a hex number below 10000"},
        {"@ 00", "line 1: offset is not a hex number below 10000"},
        {"@ffff 00 00", "line 1: piece longer than 64 KiB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(TFixtureMemory::ParseHexText(row.text, out), row.bytes);
    }
}

TEST(GatewayFixture, ExampleFolderIsLaidOutForAScan) {
    TFixtureMemory memory;
    ASSERT_EQ(memory.Load(ExampleFixture()), "");
    EXPECT_EQ(memory.Devices(), (std::vector<std::uint32_t>{3, 7, 12}));
    std::uint8_t list[DeviceListSize];
    ASSERT_TRUE(
        memory.Read(0, msConfiguration, DeviceListBank, DeviceListAddress, sizeof list, list));
    // The first byte is the number of devices. Five bytes follow for each device with its number
    // in the last of them, so offsets 5, 10 and 15 hold 3, 7 and 0C, which is 12.
    EXPECT_EQ(ToHex(list, 16), "03 00 00 00 00 03 00 00 00 00 07 00 00 00 00 0C");
    std::uint8_t table[0xFD];
    ASSERT_TRUE(memory.Read(3, msConfiguration, 1, 0x2000, sizeof table, table));
    EXPECT_EQ(ToHex(table, 6), "00 00 45 02 00 DD");
    // Offset 23 is 0x17, the place the round trip's "table chunk" row compares as well. The seven
    // characters include the zero that ends the name.
    EXPECT_EQ(Text(table + 23, 7), std::string("Boiler\0", 7));
    EXPECT_EQ(Text(table + 0xB8, 10), "Start time");
    EXPECT_EQ(table[0xDB], 0x07);
    EXPECT_EQ(Text(table + 0xED, 9), "Hot water");
}

TEST(GatewayFixture, GatewayPieceReplacesTheMadeUpList) {
    // Without a piece for device 0 the list is made up from the names of the device folders, here
    // 5 and 9. The plain file beside them is passed over and does not make the load fail.
    TTempFolder folder;
    WriteText(fs::path(folder.Path()) / "5" / "4-0-0000.hex", "01");
    WriteText(fs::path(folder.Path()) / "9" / "4-0-0000.hex", "02");
    WriteText(fs::path(folder.Path()) / "notes.txt", "not memory");
    TFixtureMemory memory;
    ASSERT_EQ(memory.Load(folder.Path()), "");
    std::uint8_t list[16];
    ASSERT_TRUE(
        memory.Read(0, msConfiguration, DeviceListBank, DeviceListAddress, sizeof list, list));
    EXPECT_EQ(ToHex(list, sizeof list), "02 00 00 00 00 05 00 00 00 00 09 00 00 00 00 00");

    // The name gives space 6, bank 2 and address f400, which is where the device list is read. The
    // text puts 09 at offset 5 and 05 at offset 10, an order the made-up list would not have, so
    // the result shows which of the two was served.
    WriteText(fs::path(folder.Path()) / "0" / "6-2-f400.hex", "02 @5 09 @a 05");
    // The same object is loaded a second time, so nothing of the first made-up list may show
    // through.
    ASSERT_EQ(memory.Load(folder.Path()), "");
    ASSERT_TRUE(
        memory.Read(0, msConfiguration, DeviceListBank, DeviceListAddress, sizeof list, list));
    EXPECT_EQ(ToHex(list, sizeof list), "02 00 00 00 00 09 00 00 00 00 05 00 00 00 00 00");
}

TEST(GatewayFixture, ReadsAndWritesStayInsideTheSpace) {
    TFixtureMemory memory;
    ASSERT_EQ(memory.Load(ExampleFixture()), "");
    std::uint8_t bytes[32] = {};
    // 0xFFE0 plus 32 is 0x10000, so this read ends exactly at the end of the space. One address
    // further it would need a byte beyond the end and is refused as a whole, like the two-byte
    // write at 0xFFFF below.
    EXPECT_TRUE(memory.Read(3, msParameters, 0, 0xFFE0, 32, bytes));
    EXPECT_FALSE(memory.Read(3, msParameters, 0, 0xFFE1, 32, bytes));
    EXPECT_FALSE(memory.Write(3, msParameters, 0, 0xFFFF, bytes, 2));
    // Space 5 does not exist, and the next line asks for device 4, which the fixture lacks. Both
    // are refused rather than read as zeros.
    EXPECT_FALSE(memory.Read(3, 5, 0, 0, 4, bytes));
    EXPECT_FALSE(memory.Read(4, msParameters, 0, 0, 4, bytes));
    const std::uint8_t value[] = {0x12, 0x34};
    // The last two bytes of the space can be written: 0xFFFE plus 2 is 0x10000.
    EXPECT_TRUE(memory.Write(7, msParameters, 0, 0xFFFE, value, 2));
    EXPECT_TRUE(memory.Read(7, msParameters, 0, 0xFFFE, 2, bytes));
    EXPECT_EQ(ToHex(bytes, 2), "12 34");
}

// One fixture folder that must not load: its files by path below the folder, each with its
// content. The name also becomes the name of the test.
struct BadFixture {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    const char* error;  // what the message ends with
};

// GoogleTest finds this by its signature and shows the name for a parameter instead of the bytes
// of the struct.
void PrintTo(const BadFixture& c, std::ostream* os) {
    *os << c.name;
}

class GatewayBadFixture : public ::testing::TestWithParam<BadFixture> {};

// The message begins with the path of a temporary folder, which differs from run to run, so only
// its end is compared.
TEST_P(GatewayBadFixture, IsRefusedNamingTheFile) {
    TTempFolder folder;
    for (const auto& [name, text] : GetParam().files) WriteText(fs::path(folder.Path()) / name, text);
    TFixtureMemory memory;
    const std::string error = memory.Load(folder.Path());
    EXPECT_TRUE(error.ends_with(GetParam().error)) << error;
}

// The cases sit just outside what is accepted: folder 256 is one above the highest device number,
// and address 10000 is one past ffff. Three bytes at fffe would end at 10001, one byte beyond the
// space. The last case has a good piece beside a bad one for device 0, and the bad one alone must
// fail the load.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayBadFixture,
    ::testing::Values(
        BadFixture{"bad-folder-name", {{"boiler/4-0-0.hex", "00"}}, "a number 0 to 255)"},
        BadFixture{"bad-device-number", {{"256/4-0-0.hex", "00"}}, "a number 0 to 255)"},
        BadFixture{
            "bad-piece-name", {{"3/4-0.hex", "00"}}, "<space>-<bank>-<address>.bin or .hex)"},
        BadFixture{"bad-space", {{"3/5-0-0.hex", "00"}}, "<space>-<bank>-<address>.bin or .hex)"},
        BadFixture{
            "bad-address", {{"3/4-0-10000.bin", "x"}}, "<space>-<bank>-<address>.bin or .hex)"},
        BadFixture{
            "bad-text", {{"3/4-0-0.hex", "00 zz"}}, "4-0-0.hex: line 1: unexpected character"},
        BadFixture{"bad-piece-too-long",
                   {{"3/4-0-fffe.bin", "abc"}},
                   "runs past the end of the memory space"},
        BadFixture{"bad-gateway-piece",
                   {{"3/4-0-0.hex", "00"}, {"0/6-2-f400.hex", "1"}},
                   "line 1: odd number of hex digits"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in the name of a parameterized
        // test, so "bad-space" becomes "bad_space".
        std::string name = info.param.name;
        for (auto& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(GatewayFixture, MissingFolderIsRefused) {
    TFixtureMemory memory;
    EXPECT_EQ(memory.Load("/nonexistent/fixture"),
              "/nonexistent/fixture: No such file or directory");
}

// --- Fault rules ---------------------------------------------------------------

TEST(GatewayFaults, ReadsRules) {
    struct Row {
        const char* text;
        TFaultKind kind;
        unsigned arg, count;
        bool always;
        int device;  // -1: any
    };
    // A rule is a kind, then =N, *count and @device where wanted, with blanks around it ignored.
    // The number of code is read as hex, so e5 is 0xE5. Without a count a rule works once; "all"
    // sets Always and leaves Count at 1.
    const Row rows[] = {
        {"busy", TFaultKind::Busy, 0, 1, false, -1},
        {"busy*3", TFaultKind::Busy, 0, 3, false, -1},
        {" code=e5@7 ", TFaultKind::Code, 0xE5, 1, false, 7},
        {"short=3*all", TFaultKind::Short, 3, 1, true, -1},
        {"split=1*2@12", TFaultKind::Split, 1, 2, false, 12},
        {"reset", TFaultKind::Reset, 0, 1, false, -1},
        {"silence@0", TFaultKind::Silence, 0, 1, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        auto rule = TFaultPlan::ParseRule(row.text, error);
        ASSERT_TRUE(rule) << error;
        EXPECT_EQ(rule->Kind, row.kind);
        EXPECT_EQ(rule->Arg, row.arg);
        EXPECT_EQ(rule->Count, row.count);
        EXPECT_EQ(rule->Always, row.always);
        // Device 0 can be named by a rule, as in "silence@0". It must therefore be told apart from
        // a rule for any device, by whether a value is present and not by the value.
        EXPECT_EQ(rule->Device.has_value(), row.device >= 0);
        if (row.device >= 0) {
            EXPECT_EQ(*rule->Device, static_cast<std::uint32_t>(row.device));
        }
    }
}

TEST(GatewayFaults, RefusesBadRules) {
    // Each row breaks one part of a rule: the kind, an =N that is superfluous, missing or out of
    // range, the count or the device. Zero is refused both as the size of a split and as a count,
    // and 1ff does not fit into one byte.
    const std::pair<const char*, const char*> rows[] = {
        {"slow", "unknown fault 'slow'"},
        {"busy=2", "busy takes no =N"},
        {"short", "short needs =N"},
        {"split=0", "bad number after ="},
        {"code=1ff", "code is not a hex byte"},
        {"busy*0", "count is neither a positive number nor all"},
        {"busy*x", "count is neither a positive number nor all"},
        {"busy@", "device is not a number"},
        {"", "unknown fault ''"},
    };
    for (const auto& [text, message] : rows) {
        std::string error;
        EXPECT_FALSE(TFaultPlan::ParseRule(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(GatewayFaults, RulesAreUsedUpInOrderAndHonourTheDevice) {
    TFaultPlan plan;
    // A bad line is reported in the result but does not stop the reading: the split rule after
    // "bogus" is still taken up, as the calls below show.
    EXPECT_EQ(plan.AddLines("# comment\ncode=e0@7\n\nbusy*2 # two\nbogus\nsplit=2*all\n"),
              "fault 'bogus': unknown fault 'bogus'\n");
    // Each call uses up one turn of the rule it finds, so the order of the expectations below is
    // part of the test.
    auto kindOf = [&](std::optional<std::uint32_t> device) {
        auto rule = plan.Take(device);
        return rule ? TFaultPlan::KindName(rule->Kind) : "none";
    };
    // The code rule comes first but waits for device 7, so device 3 gets the first of the two busy
    // turns. A request without a device takes the second. Then device 3 falls through to split,
    // while the code rule is still there for device 7, once. After that split remains for all, as
    // its count never runs out.
    EXPECT_STREQ(kindOf(3), "busy");
    EXPECT_STREQ(kindOf(std::nullopt), "busy");
    EXPECT_STREQ(kindOf(3), "split");
    EXPECT_STREQ(kindOf(7), "code");
    EXPECT_STREQ(kindOf(7), "split");
    EXPECT_STREQ(kindOf(3), "split");
}

// --- Round trips through the running gateway -----------------------------------

class GatewayRoundTrip : public ::testing::Test {
  protected:
    // Starts the gateway on the example fixture with these extra arguments.
    void StartGateway(std::vector<std::string> args = {}) {
        // These follow the test's own arguments. The split delay keeps the pieces of a split
        // answer apart, so that they can be counted as separate receives.
        args.insert(args.end(), {"--fixture", ExampleFixture().string(), "--log",
                                 LogFile().string(), "--split-delay", "20"});
        std::string error;
        ASSERT_TRUE(Gateway.Start(args, Password, error)) << error;
    }

    // Opens a new connection at each call and keeps its descriptor for TearDown to close, so a
    // test may hold several at once and must not close them itself.
    int Connect() {
        std::string error;
        int fd = ConnectLoopback(Gateway.Port(), ReplyTimeoutMs, error);
        EXPECT_GE(fd, 0) << error;
        Connections.push_back(fd);
        return fd;
    }

    void TearDown() override {
        for (int fd : Connections) close(fd);
        // The clients are closed before the gateway is told to stop. The exit code is checked
        // after each round trip, so a gateway that died during a test makes that test fail even if
        // its replies were right.
        EXPECT_EQ(Gateway.Stop(), 0) << "the gateway should stop cleanly on SIGTERM";
    }

    fs::path LogFile() const { return fs::path(Folder.Path()) / "gateway.log"; }
    fs::path ControlFile() const { return fs::path(Folder.Path()) / "control"; }

    // Sends the request last built by `protocol` and waits for the reply.
    TExchange Send(int fd, TNetProtocol& protocol, std::size_t size, std::size_t dataSize = 0,
                   int timeoutMs = ReplyTimeoutMs) {
        // The callers build the request within the argument list, so the packet is complete before
        // it is fetched here. dataSize is what should follow the reply's head, padding included.
        return Exchange(fd, protocol.GetPacket(), size, dataSize, timeoutMs);
    }

    // Members are destroyed in reverse order, so the folder with the log and control file outlasts
    // the gateway process object.
    TTempFolder Folder;
    TGatewayProcess Gateway;
    std::vector<int> Connections;
};

struct ReadCase {
    const char* what;
    std::uint32_t device;
    std::uint8_t space, bank;
    std::uint16_t address, length;
    std::size_t offset;  // where in the data the expected bytes start
    const char* bytes;
};

TEST_F(GatewayRoundTrip, ServesTheReadsOfANetworkScan) {
    StartGateway();
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const ReadCase rows[] = {
        {"device list", 0, msConfiguration, 2, 0xF400, 256, 0, "03 00 00 00 00 03 00 00 00 00 07"},
        {"model code", 3, msConfiguration, 0, 0x010A, 3, 0, "5A 55 4A 00 00 00 00 00"},
        {"descriptor of a kind-0 model", 3, msConfiguration, 0, 0x0A00, 5, 0, "01 20 00 00 FD"},
        {"table chunk", 3, msConfiguration, 1, 0x2000, 0xFD, 0x17, "42 6F 69 6C 65 72 00"},
        {"end of the table", 3, msConfiguration, 1, 0x2000, 0xFD, 0xED,
         "48 6F 74 20 77 61 74 65 72"},
        {"descriptor of a kind-2 model", 7, msConfiguration, 0, 0x0E00, 5, 0, "00 30 00 00 7B"},
        {"name with a tab", 7, msConfiguration, 0, 0x3000, 0x7B, 0x17,
         "48 61 6C 6C 09 41 48 55 00"},
        {"parameter value", 3, msParameters, 0, 0x0100, 4, 0, "42 7A 00 00"},
        {"nothing", 3, msParameters, 0, 0x0100, 0, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Data comes in whole blocks of eight bytes, so the length is rounded up: 3 gives 8, 0x7B
        // (123) gives 128, 0xFD (253) gives 256, and 0 stays 0, a reply with a head only.
        const std::size_t padded = (row.length + 7) / 8 * 8;
        auto reply = Send(
            fd, protocol,
            protocol.BuildRead(row.device, row.space, row.bank, row.address, row.length), padded);
        ASSERT_EQ(reply.Reply.size(), ReplyHeadSize + padded);
        ASSERT_EQ(protocol.ParseReply(reply.Reply.data(), reply.Reply.size()), prDataDump);
        // After parsing, the length is the padded one and not the length asked for. The "model
        // code" row also checks the padding: three bytes are requested, and the five behind them
        // must be zero.
        ASSERT_EQ(protocol.GetDataLength(), padded);
        const Bytes expected = Hex(row.bytes);
        // Only as many bytes are compared as the row spells out, starting at its offset; the rest
        // of a long table is not looked at.
        EXPECT_EQ(ToHex(protocol.GetPacket() + row.offset, expected.size()), row.bytes);
    }
}

TEST_F(GatewayRoundTrip, WrittenValuesReadBack) {
    StartGateway();
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    struct Row {
        // A lambda without captures converts to a plain function pointer, which lets one table
        // hold calls of different builders. What they use must be static or a constant.
        std::size_t (*write)(TNetProtocol&);
        std::uint16_t address, length;
        const char* bytes;
    };
    // Values are stored with the high byte first: 70.5 is the float 0x428D0000 and reads back as
    // 42 8D 00 00, and 0x0745 as 07 45. The last row writes nine bytes, one more than a block, and
    // reads ten to see that a zero follows them.
    const Row rows[] = {
        {[](TNetProtocol& p) { return p.BuildWriteFloat(3, 0x0104, 70.5f); }, 0x0104, 4,
         "42 8D 00 00"},
        {[](TNetProtocol& p) { return p.BuildWriteBool(3, 0x0108, false); }, 0x0108, 1, "00"},
        {[](TNetProtocol& p) { return p.BuildWriteInt(3, 0x010A, 0x0745); }, 0x010A, 2, "07 45"},
        {[](TNetProtocol& p) {
             static const std::uint8_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
             return p.BuildWrite(7, msParameters, 0x0300, nine, 9);
         },
         0x0300, 10, "01 02 03 04 05 06 07 08 09 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        auto written = Send(fd, protocol, row.write(protocol));
        ASSERT_EQ(protocol.ParseReply(written.Reply.data(), written.Reply.size()), prSuccess);
        // The rows do not name their device: address 0x0300 belongs to device 7 and the others to
        // device 3. A new row has to fit this choice, or it reads from a device it did not write
        // to.
        const std::uint32_t device = row.address == 0x0300 ? 7 : 3;
        auto read =
            Send(fd, protocol, protocol.BuildRead(device, msParameters, 0, row.address, row.length),
                 (row.length + 7u) / 8 * 8);
        ASSERT_EQ(protocol.ParseReply(read.Reply.data(), read.Reply.size()), prDataDump);
        EXPECT_EQ(ToHex(protocol.GetPacket(), row.length), row.bytes);
    }
    auto commit = Send(fd, protocol, protocol.BuildCommit(3));
    EXPECT_EQ(protocol.ParseReply(commit.Reply.data(), commit.Reply.size()), prSuccess);
}

TEST_F(GatewayRoundTrip, AnswersWhatItCannotDoWithItsCode) {
    StartGateway();
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    // Static, so that the lambda below can use it without a capture and still convert to a
    // function pointer.
    static const std::uint8_t two[] = {1, 2};
    struct Row {
        const char* what;
        std::size_t (*build)(TNetProtocol&);
        int code;
    };
    // Device 99 is not in the fixture and gives a different code from a request that is wrong in
    // itself. The read at 0xFFF0 would end at 0x10010, beyond the space. The network update
    // succeeds and stands here because its answer, like the refusals, has no data.
    const Row rows[] = {
        {"network update", [](TNetProtocol& p) { return p.BuildUpdateNetwork(); }, prSuccess},
        {"read of a device not on the network",
         [](TNetProtocol& p) { return p.BuildRead(99, msParameters, 0, 0, 2); },
         prRetranslationFail},
        {"commit to a device not on the network", [](TNetProtocol& p) { return p.BuildCommit(99); },
         prRetranslationFail},
        {"write to the gateway",
         [](TNetProtocol& p) { return p.BuildWrite(0, msParameters, 0, two, 2); }, prBadCommand},
        {"read past the end of the space",
         [](TNetProtocol& p) { return p.BuildRead(3, msParameters, 0, 0xFFF0, 32); }, prBadCommand},
        {"unknown memory space", [](TNetProtocol& p) { return p.BuildRead(3, 5, 0, 0, 2); },
         prBadCommand},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto reply = Send(fd, protocol, row.build(protocol));
        // The reply is the bare head even for the refused reads, so a client must not wait for the
        // data it asked for.
        EXPECT_EQ(reply.Reply.size(), ReplyHeadSize);
        EXPECT_EQ(protocol.ParseReply(reply.Reply.data(), reply.Reply.size()), row.code);
    }
}

TEST_F(GatewayRoundTrip, WrongPasswordIsRefusedAndTheConnectionStaysUsable) {
    StartGateway();
    int fd = Connect();
    // Two objects share one connection, each with its own password and packet, as the gateway
    // judges each request by itself and not the connection.
    TNetProtocol wrong, right;
    wrong.SetPassword("Kessel43");
    right.SetPassword(Password);
    static const std::uint8_t data[40] = {};
    // A refused write's data must not be taken for the next request.
    for (auto size : {wrong.BuildRead(3, msConfiguration, 0, 0x010A, 3),
                      wrong.BuildWrite(3, msParameters, 0x0100, data, sizeof data)}) {
        auto refused = Send(fd, wrong, size);
        EXPECT_EQ(wrong.ParseReply(refused.Reply.data(), refused.Reply.size()), prPassword);
        auto served = Send(fd, right, right.BuildRead(3, msConfiguration, 0, 0x010A, 3), 8);
        ASSERT_EQ(right.ParseReply(served.Reply.data(), served.Reply.size()), prDataDump);
        EXPECT_EQ(Text(right.GetPacket(), 3), "ZUJ");
    }
    TNetProtocol none;
    none.SetPassword("");
    auto refused = Send(fd, none, none.BuildUpdateNetwork());
    EXPECT_EQ(none.ParseReply(refused.Reply.data(), refused.Reply.size()), prPassword);

    const std::string log = ReadText(LogFile());
    EXPECT_NE(log.find("request refused, wrong password"), std::string::npos) << log;
    EXPECT_NE(log.find("request device=3 command=103(read) space=6 bank=0 address=0x010a length=3"),
              std::string::npos)
        << log;
    // The text searched for is the beginning that the right and the wrong password share, so one
    // search covers both.
    EXPECT_EQ(log.find("Kessel4"), std::string::npos) << "the password must never be logged";
}

struct FaultCase {
    const char* rule;
    std::uint32_t device;
    std::size_t bytes;  // how many bytes of the reply arrive
    int code;           // the code they carry, -1 when not even the head comes
    bool timedOut;      // the rest never comes (the connection stays open)
    bool closed;
    int receives;  // at least this many receives brought bytes
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.rule;
}

// Joins the running gateway with a parameter. The instance below is listed as Rules/GatewayFaults,
// which keeps it apart from the plain GatewayFaults tests above.
class GatewayFaults : public GatewayRoundTrip, public ::testing::WithParamInterface<FaultCase> {};

// Each fault is put on a model-code read (13 bytes of reply: head and one block).
TEST_P(GatewayFaults, ShapeTheAnswer) {
    const auto& c = GetParam();
    StartGateway({"--fault", c.rule});
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    const std::size_t size = protocol.BuildRead(c.device, msConfiguration, 0, 0x010A, 3);
    // Where the rest of the reply never comes, the wait runs its full length, so it is kept short.
    // The other cases get the long limit, which a slow machine should not reach.
    auto reply = Send(fd, protocol, size, 8, c.timedOut ? SilenceMs : ReplyTimeoutMs);
    EXPECT_EQ(reply.Reply.size(), c.bytes);
    EXPECT_EQ(reply.TimedOut, c.timedOut);
    EXPECT_EQ(reply.Closed, c.closed);
    EXPECT_GE(reply.Receives, c.receives);
    EXPECT_EQ(protocol.ParseReply(reply.Reply.data(), reply.Reply.size()), c.code);
    // A reply cut after nine bytes has its whole head and still parses as data, but only four of
    // the eight data bytes came. The content is therefore checked only when all 13 arrived.
    if (c.code == prDataDump && c.bytes >= 13) {
        EXPECT_EQ(Text(protocol.GetPacket(), 3), "ZUJ");
    }
    if (c.closed) return;
    // Whatever was done to one answer, the next request is served in full.
    auto next = Send(fd, protocol, protocol.BuildRead(c.device, msConfiguration, 0, 0x010A, 3), 8);
    ASSERT_EQ(next.Reply.size(), 13u);
}

// With a head of five bytes, "short=3" does not even deliver the code, while "short=9" does.
// "split=3" loses nothing: all 13 bytes come, but in at least two receives. "busy@7" appears
// twice, to show that device 3 is not touched by it and device 7 is. The tests are named by index,
// as the rules hold characters a test name may not have and are not unique.
INSTANTIATE_TEST_SUITE_P(
    Rules, GatewayFaults,
    ::testing::Values(FaultCase{"busy", 3, 5, prUpdating, false, false, 1},
                      FaultCase{"code=e0", 3, 5, prError, false, false, 1},
                      FaultCase{"split=3", 3, 13, prDataDump, false, false, 2},
                      FaultCase{"short=3", 3, 3, TNetProtocol::NoReply, true, false, 1},
                      FaultCase{"short=9", 3, 9, prDataDump, true, false, 1},
                      FaultCase{"silence", 3, 0, TNetProtocol::NoReply, true, false, 0},
                      FaultCase{"reset", 3, 0, TNetProtocol::NoReply, false, true, 0},
                      FaultCase{"busy@7", 3, 13, prDataDump, false, false, 1},
                      FaultCase{"busy@7", 7, 5, prUpdating, false, false, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(GatewayRoundTrip, ControlFileMakesItBusyMidSession) {
    StartGateway({"--control", ControlFile().string()});
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    // The control file does not exist yet, and the gateway must serve normally without it.
    auto first = Send(fd, protocol, protocol.BuildUpdateNetwork());
    EXPECT_EQ(protocol.ParseReply(first.Reply.data(), first.Reply.size()), prSuccess);

    // Written whole and then moved into place, as the gateway may look at any time.
    WriteText(fs::path(Folder.Path()) / "control.new", "busy*2\nnonsense\n");
    fs::rename(fs::path(Folder.Path()) / "control.new", ControlFile());
    // Built once and sent three times, as a client that retries would do; a reply without data has
    // to leave the packet as it was.
    const std::size_t size = protocol.BuildUpdateNetwork();
    std::vector<int> codes;
    for (int pass = 0; pass < 3; ++pass) {
        auto reply = Send(fd, protocol, size);
        codes.push_back(protocol.ParseReply(reply.Reply.data(), reply.Reply.size()));
    }
    // The two turns of "busy*2" are used up by the first two requests, and the third is served.
    EXPECT_EQ(codes, (std::vector<int>{prUpdating, prUpdating, prSuccess}));
    // The gateway removes the file once it has taken the rules, so they are not added again at the
    // next look. The bad second line is logged and does not keep the first from working.
    EXPECT_FALSE(fs::exists(ControlFile()));
    EXPECT_NE(ReadText(LogFile()).find("control file: fault 'nonsense': unknown fault"),
              std::string::npos);
}

TEST_F(GatewayRoundTrip, RequestSplitAcrossSegmentsIsGathered) {
    StartGateway();
    int fd = Connect();
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    static const std::uint8_t value[] = {0x42, 0x20, 0, 0};
    const std::size_t size = protocol.BuildWrite(3, msParameters, 0x0100, value, 4);
    // Seven does not divide the cipher's block of eight, so the cuts fall inside blocks and the
    // gateway has to gather the bytes before it can decipher them. The pause after each piece
    // keeps the pieces from going out together.
    for (std::size_t at = 0; at < size; at += 7) {
        ASSERT_EQ(
            SendAll(fd, protocol.GetPacket() + at, std::min<std::size_t>(7, size - at), 1000).Count,
            std::min<std::size_t>(7, size - at));
        usleep(5000);
    }
    std::uint8_t reply[ReplyHeadSize];
    ASSERT_EQ(ReadFull(fd, reply, sizeof reply, ReplyTimeoutMs).Count, sizeof reply);
    // The code is taken straight from the received bytes, since the head of a reply is not
    // enciphered.
    EXPECT_EQ(reply[ReplyCodeOffset], prSuccess);
}

TEST_F(GatewayRoundTrip, IncompleteRequestEndsTheConnectionAfterItsTimeLimit) {
    StartGateway({"--idle-timeout", "1"});
    int fd = Connect();
    // Fewer bytes than a request header, so the gateway goes on waiting for the rest until its
    // limit ends the connection.
    const std::uint8_t part[10] = {};
    ASSERT_EQ(SendAll(fd, part, sizeof part, 1000).Count, sizeof part);
    std::uint8_t byte;
    auto got = ReadFull(fd, &byte, 1, 15000);
    // Closed, and not merely timed out on this side: the 15 seconds allowed here are far above the
    // limit given to the gateway.
    EXPECT_TRUE(got.Closed);
    // An idle connection is closed too, and the gateway goes on serving others.
    int idle = Connect();
    EXPECT_TRUE(ReadFull(idle, &byte, 1, 5000).Closed);
    TNetProtocol protocol;
    protocol.SetPassword(Password);
    auto reply = Send(Connect(), protocol, protocol.BuildCommit(3));
    EXPECT_EQ(protocol.ParseReply(reply.Reply.data(), reply.Reply.size()), prSuccess);
}

// A client that is slow to send holds up no other, nor itself for long:
// one leaves a header half sent, another trickles a byte every 10 ms behind
// a refused header. A third is served at once, and the trickling one gets
// its refusal while it still sends.
TEST_F(GatewayRoundTrip, SlowClientsHoldUpNoOther) {
    StartGateway();
    const std::uint8_t part[10] = {};
    ASSERT_EQ(SendAll(Connect(), part, sizeof part, 1000).Count, sizeof part);
    TNetProtocol wrong;
    wrong.SetPassword("Kessel43");
    const int trickling = Connect();
    const std::size_t size = wrong.BuildUpdateNetwork();
    ASSERT_EQ(SendAll(trickling, wrong.GetPacket(), size, 1000).Count, size);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const std::uint8_t byte = 0;
        // At most 2000 bytes at 10 ms each, so the trickle would last at least 20 seconds unless
        // stopped, and it ends by itself if the test hangs. The result of a send is ignored, as
        // the gateway may close the connection meanwhile.
        for (int i = 0; i < 2000 && !stop; ++i) {
            SendAll(trickling, &byte, 1, 1000);
            usleep(10000);
        }
    });
    usleep(100000);  // both are being read by now

    TNetProtocol right;
    right.SetPassword(Password);
    // Both slow clients are still connected. A gateway that served one connection after the other
    // would not answer within these three seconds.
    auto served = Send(Connect(), right, right.BuildCommit(3), 0, 3000);
    std::uint8_t refused[ReplyHeadSize] = {};
    auto got = ReadFull(trickling, refused, sizeof refused, 3000);
    stop = true;
    // Joined before the checks: a failing ASSERT leaves the function, and destroying a thread that
    // has not been joined ends the whole program.
    trickle.join();
    EXPECT_EQ(right.ParseReply(served.Reply.data(), served.Reply.size()), prSuccess);
    ASSERT_EQ(got.Count, sizeof refused);
    EXPECT_EQ(refused[ReplyCodeOffset], prPassword);
}

TEST(GatewayProgram, FailsWithOneLineWhenItCannotStart) {
    TTempFolder folder;
    struct Row {
        std::vector<std::string> args;
        const char* message;
        int exitCode;  // 2 for a usage error, 1 for a failure
    };
    // The first two rows are usage errors: no fixture is given, and 70000 is above the highest
    // port, 65535. The others have valid arguments but fail on what they name: a folder that is
    // not there, an unknown fault, and a log file in a folder that does not exist.
    const Row rows[] = {
        {{"--port", "0"}, "gateway: usage: ", 2},
        {{"--port", "70000", "--fixture", ExampleFixture().string()}, "gateway: usage: ", 2},
        {{"--port", "0", "--fixture", (fs::path(folder.Path()) / "none").string()}, "gateway: fixture ", 1},
        {{"--port", "0", "--fixture", ExampleFixture().string(), "--fault", "slow"},
         "gateway: fault 'slow': unknown fault 'slow'", 1},
        {{"--port", "0", "--fixture", ExampleFixture().string(), "--log",
          (fs::path(folder.Path()) / "no" / "log").string()},
         "gateway: cannot open log file ", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        std::string errors;
        EXPECT_EQ(RunGatewayToEnd(row.args, errors), row.exitCode);
        // Only the start is compared, as some messages go on with a path in the temporary folder.
        // Exactly one line end is allowed, so neither a second message nor a longer help text may
        // follow.
        EXPECT_TRUE(errors.starts_with(row.message)) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

}  // namespace
