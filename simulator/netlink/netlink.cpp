/*
 * Talks to the gateway over a single TCP connection: scans the network into the device tree and
 * commits devices that were written to. Requests are built in the protocol object's packet buffer
 * and pass through Exchange, which sends, receives, parses and repeats them where that can help. A
 * successful read leaves its data in that same packet buffer, so callers must take what they need
 * before building the next request. Failed exchanges are reported to the message sink there, and
 * callers only pass the result on.
 */
#include "simulator/netlink/netlink.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "simulator/netprotocol/netsocket.h"
#include "xml/i18n.h"

namespace simu {

namespace {

using TClock = std::chrono::steady_clock;

// The text of a reply's data up to its first zero byte.
std::string_view DataText(const std::uint8_t* data, std::size_t length) {
    const void* end = std::memchr(data, 0, length);
    if (end != nullptr)
        length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data);
    return std::string_view(reinterpret_cast<const char*>(data), length);
}

}  // namespace

// Opens nothing: the first Send connects when no connection exists yet.
TNetLink::TNetLink(TNetMessages& messages, TNetTimings timings)
    : Messages(messages), Timings(timings) {}

TNetLink::~TNetLink() {
    Disconnect();
    WipeSecret(Request.data(), Request.size());
    WipeSecret(Reply.data(), Reply.size());
}

// An open connection stays as it is; the new address counts from the next Connect.
void TNetLink::SetHost(std::string host, std::uint16_t port) {
    Host = std::move(host);
    Port = port;
}

bool TNetLink::Connect(std::string& reason) {
    // The old socket is closed first, so no descriptor leaks and a failed attempt leaves the link
    // disconnected.
    Disconnect();
    Socket = ConnectTcp(Host, Port, Timings.ConnectMs, reason);
    return Socket >= 0;
}

void TNetLink::Disconnect() {
    if (Socket >= 0) close(Socket);
    Socket = -1;
}

// A request that does not go out whole goes once more on a new connection.
bool TNetLink::Send(bool& reconnected) {
    const int limit = Timings.ReplyMs;
    if (IsConnected() &&
        SendAll(Socket, Request.data(), Request.size(), limit).Count == Request.size())
        return true;
    std::string reason;
    if (!Connect(reason)) return false;
    // Tells Exchange that its one reconnection is used up. Opening the very first connection
    // counts too.
    reconnected = true;
    return SendAll(Socket, Request.data(), Request.size(), limit).Count == Request.size();
}

// TCP may hand a reply over in pieces: the head is read whole, then as much
// data as the request asked for, all within one wait.
TNetLink::TReceive TNetLink::Receive(std::uint16_t dataLength, std::size_t& count) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(Timings.ReplyMs);
    const std::size_t body = Rc5Padded(dataLength);
    // The buffer only grows. Its size follows the padded length, since encrypted data arrives in
    // whole blocks.
    if (Reply.size() < ReplyHeadSize + body) Reply.resize(ReplyHeadSize + body);
    count = 0;
    auto head = ReadFull(Socket, Reply.data(), ReplyHeadSize, RemainingMs(deadline));
    // An end of stream before any byte is kept apart from a broken-off head, because only the
    // former lets Exchange repeat the request.
    if (head.Count == 0 && head.Closed) return TReceive::Closed;
    if (head.Count < ReplyHeadSize) return TReceive::Failed;
    count = ReplyHeadSize;
    // Only a data dump has data behind its head; waiting for more after another code would run
    // into the time limit.
    if (Reply[ReplyCodeOffset] != prDataDump) return TReceive::Complete;
    auto data = ReadFull(Socket, Reply.data() + ReplyHeadSize, body, RemainingMs(deadline));
    count += data.Count;
    return data.Count < body ? TReceive::Failed : TReceive::Complete;
}

bool TNetLink::Exchange(const std::uint8_t* request, std::size_t size, std::uint16_t dataLength,
                        std::uint8_t expected, int retries) {
    // The request usually lies in the protocol's packet buffer, which the parsed reply reuses, so
    // repeating it needs a copy.
    Request.assign(request, request + size);
    bool reconnected = false;
    int code = TNetProtocol::NoReply;
    bool ok = true;
    for (int pass = 1;; ++pass) {
        if (!Send(reconnected)) {
            Messages.ShowError(I18N.Translate("Send Data Failure"));
            ok = false;
            break;
        }
        std::size_t count = 0;
        TReceive received = Receive(dataLength, count);
        // A connection the gateway dropped instead of answering is opened
        // again and the request repeated, once.
        if (received == TReceive::Closed && !reconnected) {
            std::string reason;
            if (Connect(reason)) {
                reconnected = true;
                // Cancels the loop's increment, so the reconnection does not use up one of the
                // busy retries.
                --pass;
                continue;
            }
        }
        if (received != TReceive::Complete) {
            // What is left of the reply must not be taken for the next one.
            Disconnect();
            Messages.ShowError("Receive Data Failure");
            ok = false;
            break;
        }
        code = Protocol.ParseReply(Reply.data(), count);
        // Only a busy gateway is asked again: with retries 3, the request goes out at most four
        // times, with a pause between.
        if (pass > retries || code != prUpdating) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(Timings.BusyPauseMs));
    }
    // Each way out of the loop passes here, so the copy is wiped after failures as well.
    WipeSecret(Request.data(), Request.size());
    if (!ok) return false;
    if (code == expected) return true;
    Messages.ShowError(
        Protocol.FormatResponseError(static_cast<std::uint8_t>(code & 0xFF), expected));
    return false;
}

bool TNetLink::ScanRead(std::uint32_t device, std::uint8_t bank, std::uint16_t address,
                        std::uint16_t length) {
    const std::size_t size = Protocol.BuildRead(device, msConfiguration, bank, address, length);
    return Exchange(Protocol.GetPacket(), size, length, prDataDump, ScanRetries);
}

bool TNetLink::ScanNetwork(std::string_view password, bool updateNetwork) {
    // Emptied before anything can fail, so an unsuccessful scan leaves no old devices. Pointers
    // into the earlier tree end here.
    Devices.clear();
    Protocol.SetPassword(password);
    if (updateNetwork) {
        const std::size_t size = Protocol.BuildUpdateNetwork();
        if (!Exchange(Protocol.GetPacket(), size, 0, prSuccess, ScanRetries)) return false;
    }
    if (!ScanRead(0, DeviceListBank, DeviceListAddress, DeviceListSize)) return false;
    // Devices that cannot be read are left out without failing the scan.
    ReadDeviceTables(ParseDeviceNumbers(Protocol.GetPacket(), Protocol.GetDataLength()));
    return true;
}

std::unique_ptr<TDevice> TNetLink::ReadDevice(std::uint32_t number) {
    if (!ScanRead(number, 0, ModelCodeAddress, ModelCodeSize)) return nullptr;
    auto device = std::make_unique<TDevice>();
    device->Number = number;
    const std::size_t arrived = Protocol.GetDataLength();
    device->Model = DataText(Protocol.GetPacket(), std::min<std::size_t>(arrived, ModelCodeSize));
    device->Kind = TDevice::KindOfModel(DataText(Protocol.GetPacket(), arrived));
    // Without a known model the place of the descriptor is unknown too, so the device is given up
    // before further reads.
    if (device->Kind == 3) return nullptr;

    if (!ScanRead(number, 0, device->GetDescriptorAddress(), DescriptorSize)) return nullptr;
    // SetDescriptor reads five bytes unchecked, so a shorter reply must stop here.
    if (Protocol.GetDataLength() < DescriptorSize) return nullptr;
    device->SetDescriptor(Protocol.GetPacket());

    std::vector<std::uint8_t> table(TableBufferSize, 0);
    const std::size_t length = std::min<std::size_t>(device->TableLength, TableBufferSize);
    // A table of 2500 bytes is read as 1024, 1024 and 452. One failed chunk gives up the whole
    // device.
    for (std::size_t at = 0; at < length; at += TableChunkSize) {
        const auto chunk = static_cast<std::uint16_t>(std::min(TableChunkSize, length - at));
        const auto address = static_cast<std::uint16_t>(device->TableAddress + at);
        if (!ScanRead(number, static_cast<std::uint8_t>(device->TableBank), address, chunk))
            return nullptr;
        // The reply comes in whole blocks; only what was asked for is the table's.
        std::memcpy(table.data() + at, Protocol.GetPacket(),
                    std::min<std::size_t>(chunk, Protocol.GetDataLength()));
    }
    device->ParseTable(table.data(), length);
    return device;
}

void TNetLink::ReadDeviceTables(const std::vector<std::uint32_t>& numbers) {
    for (std::uint32_t number : numbers)
        if (auto device = ReadDevice(number)) AddDeviceSorted(Devices, std::move(device));
}

bool TNetLink::CommitWrittenDevices() {
    bool ok = true;
    for (const auto& device : Devices) {
        if (!device->TakeWritten()) continue;
        const std::size_t size = Protocol.BuildCommit(device->Number);
        // Exchange stands left of the && so that the remaining devices are still committed after
        // one has failed.
        ok = Exchange(Protocol.GetPacket(), size, 0, prSuccess, RunRetries) && ok;
    }
    return ok;
}

}  // namespace simu
