// The build result stream: one count byte, then records of a number byte, a
// 3-byte length (least significant byte first) and the data, up to the end.
// The uniter writes it; the editor and the compile client read it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kReportRecord = 254;    // the build report, last
constexpr int32_t kTransferRecord = 255;  // a master's transfer image
constexpr int64_t kMaxRecordLength = 0xFFFFFF;
// The most devices the count byte holds.
constexpr int32_t kMaxResultDevices = 0xFF;

// Writes the low byte of the device count. false when the stream failed.
bool WriteResultCount(std::ostream& out, int32_t deviceCount);
// Writes one record numbered by the low byte of number. false (error says
// why) for data longer than the length field holds or a failed stream.
bool WriteResultRecord(std::ostream& out, int32_t number, std::string_view data,
                       std::string* error);

// A record as read: its data lies in the bytes given to the reader, which
// must outlive it.
struct TResultRecord {
    int32_t Number = 0;
    std::string_view Data;
};

enum class TRecordKind {
    Empty,          // 5 bytes or less: an empty transfer or message image
    Report,         // the build report text
    Transfer,       // a master's transfer image
    DeviceImage,    // the image to load into the device
    DeviceMessage,  // the device's overflow or failure text, from byte 5 on
};

TRecordKind KindOf(const TResultRecord& record);

struct TResultStream {
    int32_t Count = -1;  // the count byte; -1 for an empty stream
    std::vector<TResultRecord> Records;
    // The last record ends inside its data: it holds what was there.
    bool Truncated = false;
    // Bytes behind the last record, too few for a record's number and
    // length: a stream cut inside a record's head.
    std::size_t Rest = 0;

    // Whether the stream holds its count byte and only whole records.
    bool IsWhole() const { return Count >= 0 && !Truncated && Rest == 0; }
};

// Reads records until the number or the length cannot be read whole. The
// records point into bytes; nothing is copied.
TResultStream ReadResultStream(std::string_view bytes);

// The build report: a part per device of the build, each opened by the rule,
// a line of 57 "-". The lines before the first rule are notes for the user
// (a device of which the build made no image), which the editor adds to its
// message window; a report of devices that were all built starts with the
// rule.
inline constexpr std::string_view kReportRule =
    "---------------------------------------------------------";

// The notes of a report, without their line ends (LF or CR LF), empty lines
// left out; none when the report holds no rule.
std::vector<std::string_view> ReportNotes(std::string_view report);
