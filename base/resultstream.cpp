/*
 * Writes the result stream and takes it apart again. A writer calls WriteResultCount once, then
 * WriteResultRecord for each record, since the reader takes the first byte as the count.
 * ReadResultStream cuts the bytes into records, KindOf sorts them by size, number and leading
 * bytes, and ReportNotes works on the text of a report.
 */
#include "base/resultstream.h"

#include <algorithm>

namespace {

constexpr std::size_t kSectionHeader = 5;

}  // namespace

bool WriteResultCount(std::ostream& out, int32_t deviceCount) {
    out.put(static_cast<char>(deviceCount & 0xFF));
    return static_cast<bool>(out);
}

bool WriteResultRecord(std::ostream& out, int32_t number, std::string_view data,
                       std::string* error) {
    // The length is checked before any byte goes out, so a refused record leaves the stream as it
    // was.
    if (static_cast<int64_t>(data.size()) > kMaxRecordLength) {
        if (error) {
            *error = "record " + std::to_string(number & 0xFF) + " of " +
                     std::to_string(data.size()) + " bytes is longer than a record holds (" +
                     std::to_string(kMaxRecordLength) + ")";
        }
        return false;
    }
    const auto length = static_cast<uint32_t>(data.size());
    // A length of 0x012345 is stored as 0x45, 0x23, 0x01 behind the number byte.
    const char header[4] = {static_cast<char>(number & 0xFF), static_cast<char>(length & 0xFF),
                            static_cast<char>((length >> 8) & 0xFF),
                            static_cast<char>((length >> 16) & 0xFF)};
    out.write(header, sizeof header);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out && error) *error = "the result stream refused a write";
    return static_cast<bool>(out);
}

TRecordKind KindOf(const TResultRecord& record) {
    // Size comes before number, so even record 254 counts as Empty with 5 bytes or less. It also
    // ensures that the five bytes examined below exist.
    if (record.Data.size() <= kSectionHeader) return TRecordKind::Empty;
    if (record.Number == kReportRecord) return TRecordKind::Report;
    if (record.Number == kTransferRecord) return TRecordKind::Transfer;
    bool allZero = std::all_of(record.Data.begin(), record.Data.begin() + kSectionHeader,
                               [](char c) { return c == 0; });
    return allZero ? TRecordKind::DeviceMessage : TRecordKind::DeviceImage;
}

TResultStream ReadResultStream(std::string_view bytes) {
    TResultStream stream;
    if (bytes.empty()) return stream;
    stream.Count = static_cast<uint8_t>(bytes[0]);
    std::size_t at = 1;
    // The position never passes the end, so this unsigned subtraction cannot wrap.
    while (bytes.size() - at >= 4) {
        TResultRecord record;
        record.Number = static_cast<uint8_t>(bytes[at]);
        std::size_t length = static_cast<uint8_t>(bytes[at + 1]) |
                             static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
                             static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 3])) << 16;
        at += 4;
        // A record that claims 10 bytes with 6 left keeps those 6 and marks the stream as
        // truncated.
        std::size_t taken = std::min(length, bytes.size() - at);
        record.Data = bytes.substr(at, taken);
        at += taken;
        stream.Records.push_back(std::move(record));
        if (taken < length) {
            stream.Truncated = true;
            break;
        }
    }
    // A truncated record has used up all the bytes, so Rest counts only the 0 to 3 left over after
    // whole records.
    if (!stream.Truncated) stream.Rest = bytes.size() - at;
    return stream;
}

std::vector<std::string_view> ReportNotes(std::string_view report) {
    std::vector<std::string_view> notes;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find('\n', at);
        if (end == std::string_view::npos) break;  // no rule behind it
        std::string_view line = report.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == kReportRule) return notes;
        if (!line.empty()) notes.push_back(line);
        at = end + 1;
    }
    // Lines gathered without meeting a rule are dropped. A rule counts only when a line feed ends
    // it.
    return {};
}
