// One device's image: the code the C51 tools built followed by the
// translator's tables, each placed as a section of address, length and
// bytes, with the device's memory regions checked on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "uniter/config.h"
#include "uniter/messages.h"

constexpr int64_t kMaxSectionLength = 0xFFFF;

// a when it is a multiple of b, else the next multiple of b above it; a
// itself for a page size b of 0 or less.
int64_t RoundUpToMultiple(int64_t a, int64_t b);

// Appends a section header: the low 24 bits of the address and the 16-bit
// length, most significant byte first. false for a length the field does
// not hold.
bool WriteSectionHeader(std::string& image, int64_t address, int64_t length);

// Appends exactly n bytes: the input followed by zeros when it holds n
// bytes or fewer; n zeros when there is no input or it is longer.
void CopyStreamPadded(const std::optional<std::string>& input, std::string& image, int64_t n);

// The session bits a master keeps in RAM for its session table: per record
// 1 for a one-byte value, 8 per byte otherwise. false (error says why) when
// the table is shorter than its count says.
bool CountSessionBits(std::string_view table, int64_t& bits, std::string& error);

// The overflow texts and usage lines of one device.
class TDeviceReport {
  public:
    TDeviceReport(TDevice& device, const TMessages* messages)
        : FDevice(device), FMessages(messages) {}

    // kind is miRamOfw or miRomOfw, region the message index of the region.
    // An overflow text when used does not fit size (clears the device's
    // Ok); a usage line for every region except the temporary RAM.
    void CheckRegion(TMsgIndex kind, TMsgIndex region, int64_t used, int64_t size);
    // The failure text of a missing or empty code image (clears Ok).
    void ReportMissingCode();

    // Texts for the message image, lines ended by "\n".
    const std::string& MessageText() const { return FMessageText; }
    // Usage lines for the device listing, each ended by "\n".
    const std::string& UsageLines() const { return FUsageLines; }

  private:
    void Text(int32_t index);

    TDevice& FDevice;
    const TMessages* FMessages;
    std::string FMessageText;
    std::string FUsageLines;
};

// Builds the device's image, message image and memory report (files named
// from prefix and index) and appends its record to the result stream. A
// device with network number 0 or MAKE false is left alone. false (error
// says why) when an output cannot be written or an input is broken.
bool UniteDevice(TDevice& device, const std::string& prefix, int32_t index,
                 std::ostream& resultStream, const TMessages* messages, int32_t codePage,
                 std::string& error);
