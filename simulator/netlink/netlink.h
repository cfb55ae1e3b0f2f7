#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/netlink/devicetable.h"
#include "simulator/netlink/netmessages.h"
#include "simulator/netprotocol/netprotocol.h"

namespace simu {

// The connection to the controller network gateway: the request/reply
// exchange with its retries, and the network scan that fills the device
// tables. Every controller request of the simulator passes through here.

// Time limits of the exchange; tests shorten them.
struct TNetTimings {
    int ConnectMs = 10000;
    int ReplyMs = 120000;    // for the whole reply, head and data
    int BusyPauseMs = 1000;  // before repeating a request the gateway was too busy for
};

// Retries of a request answered "Updating": during a scan, and at run time.
constexpr int ScanRetries = 30;
constexpr int RunRetries = 1;

class TNetLink {
  public:
    explicit TNetLink(TNetMessages& messages, TNetTimings timings = {});
    ~TNetLink();
    TNetLink(const TNetLink&) = delete;
    TNetLink& operator=(const TNetLink&) = delete;

    // Where Connect goes.
    void SetHost(std::string host, std::uint16_t port);
    // Closes the connection and opens it again. False with the reason when
    // it cannot be opened.
    bool Connect(std::string& reason);
    void Disconnect();
    bool IsConnected() const { return Socket >= 0; }

    // Sends the request and reads its reply: the 5-byte head, then for a
    // data dump `dataLength` bytes completed to whole blocks. A request
    // answered "Updating" is repeated (at most retries + 1 sends). True
    // when the last reply carries `expected`; its data is then at the
    // protocol (GetPacket, GetDataLength). Failures are shown, and false.
    bool Exchange(const std::uint8_t* request, std::size_t size, std::uint16_t dataLength,
                  std::uint8_t expected, int retries);

    // Replaces the device list by the devices the gateway lists now, each
    // with its parameter table. False, with an empty list, when the gateway
    // itself fails; a device that fails is left out.
    bool ScanNetwork(std::string_view password, bool updateNetwork);
    // The per-device part of the scan.
    void ReadDeviceTables(const std::vector<std::uint32_t>& numbers);

    const TDevices& GetDevices() const { return Devices; }
    TNetProtocol& GetProtocol() { return Protocol; }
    // Commits every device written since its last commit; false when one failed.
    bool CommitWrittenDevices();

  private:
    enum class TReceive { Complete, Closed, Failed };
    bool Send(bool& reconnected);
    TReceive Receive(std::uint16_t dataLength, std::size_t& count);
    // A read in the scan; the data is left at the protocol.
    bool ScanRead(std::uint32_t device, std::uint8_t bank, std::uint16_t address,
                  std::uint16_t length);
    std::unique_ptr<TDevice> ReadDevice(std::uint32_t number);

    TNetMessages& Messages;
    TNetTimings Timings;
    std::string Host;
    std::uint16_t Port = 0;
    int Socket = -1;
    TNetProtocol Protocol;
    TDevices Devices;
    std::vector<std::uint8_t> Request;
    std::vector<std::uint8_t> Reply;
};

}  // namespace simu
