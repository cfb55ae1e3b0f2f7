// Feeds arbitrary bytes to what the gateway stand-in reads from outside:
// requests from a client, fixture text and fault rules. The first byte
// chooses which.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "simulator/netprotocol/netprotocol.h"
#include "tools/gateway/controllerside.h"
#include "tools/gateway/faultplan.h"
#include "tools/gateway/fixturememory.h"

using namespace simu;

namespace {

constexpr const char* Password = "Kessel42";

// Takes one input through the steps of a request: header, decoding, data, answer. The controller
// and the memory are static, so the fixture is loaded once and then shared by later inputs. A
// header shorter than its full size is filled up with zeros.
void ServeRequest(const std::uint8_t* data, std::size_t size, bool keyed) {
    static TControllerSide controller(Password);
    static TFixtureMemory memory = [] {
        TFixtureMemory m;
        m.Load(TOVALIK_SOURCE_DIR "/tools/gateway/fixtures/example");
        return m;
    }();
    std::uint8_t head[TRequestHeader::Size] = {};
    std::memcpy(head, data, std::min(size, sizeof head));
    if (keyed) {
        // Enciphered with the right password, so the fields get looked at.
        std::memcpy(head + TRequestHeader::Password, Password, 8);
        // The password is eight characters long, so its terminating zero comes right behind them.
        head[TRequestHeader::Password + 8] = 0;
        std::uint8_t key[PacketKeySize];
        std::memcpy(key, Password, sizeof key);
        std::uint32_t table[PacketKeyWords];
        ExpandPacketKey(key, table);
        // The length is counted in cipher blocks, not bytes.
        EncryptPacket(table, head, TRequestHeader::Size / Rc5BlockSize);
    }
    TRequest request;
    if (!controller.DecodeHeader(head, request)) {
        // A header enciphered with the right password must be accepted, whatever its other fields
        // hold; a refusal here counts as a crash.
        if (keyed) std::abort();
        return;
    }
    // The decoded request sets the size, not the input: missing bytes stay zero and surplus ones
    // are ignored.
    std::vector<std::uint8_t> body(TControllerSide::DataSize(request));
    // An empty body has no storage to copy into.
    if (size > sizeof head && !body.empty())
        std::memcpy(body.data(), data + sizeof head, std::min(body.size(), size - sizeof head));
    controller.DecipherData(body.data(), body.size());
    auto reply = controller.Answer(request, body.data(), memory);
    if (reply.size() < ReplyHeadSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // A first byte of 6, for example, gives 2 and feeds the rest to the fixture text parser.
    const std::uint8_t which = data[0] % 4;
    ++data;
    --size;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    switch (which) {
        case 0:
            ServeRequest(data, size, false);
            break;
        case 1:
            ServeRequest(data, size, true);
            break;
        case 2: {
            std::vector<std::uint8_t> out;
            // Text accepted without an error must fit into one memory space.
            if (TFixtureMemory::ParseHexText(text, out).empty() && out.size() > SpaceSize)
                std::abort();
            break;
        }
        default: {
            TFaultPlan plan;
            plan.AddLines(text);
            for (int i = 0; i < 4; ++i) plan.Take(static_cast<std::uint32_t>(i));
            break;
        }
    }
    return 0;
}
