/*
 * Converts session records to and from a big-endian table with a leading count. Both directions
 * use the same field order and widths of 1, 1, 2 and 1 bytes, so a change to one must be made in
 * the other.
 */
#include "base/sessionrecord.h"

#include "base/byteorder.h"

namespace {

int32_t BigEndian(std::string_view bytes) {
    int32_t value = 0;
    // The cast keeps bytes from 0x80 up from turning negative; 0x01 0x02 gives 258.
    for (char c : bytes) value = value << 8 | static_cast<uint8_t>(c);
    return value;
}

}  // namespace

bool WriteSessionRecords(std::ostream& out, const std::vector<TSessionRecord>& records) {
    if (records.size() > kMostSessionRecords) return false;
    WriteReversed(out, static_cast<int64_t>(records.size()), 2);
    for (const TSessionRecord& record : records) {
        WriteReversed(out, record.NetNum, 1);
        WriteReversed(out, record.Record, 1);
        WriteReversed(out, record.Address, 2);
        WriteReversed(out, record.Size, 1);
    }
    // A failed stream stays failed, so this one test covers all the writes above.
    return static_cast<bool>(out);
}

bool ReadSessionRecords(std::string_view table, std::vector<TSessionRecord>& records,
                        std::string& error) {
    records.clear();
    if (table.size() < 2) {
        error = "the session table holds no record count";
        return false;
    }
    const auto count = static_cast<std::size_t>(BigEndian(table.substr(0, 2)));
    // Division drops a partial record: 13 bytes hold (13 - 2) / 5 = 2 records, so a count of 3 is
    // refused before any record is cut out.
    const std::size_t held = (table.size() - 2) / kSessionRecordSize;
    if (count > held) {
        error = "the session table counts " + std::to_string(count) + " records but holds " +
                std::to_string(held);
        return false;
    }
    records.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::string_view bytes = table.substr(2 + k * kSessionRecordSize, kSessionRecordSize);
        records.push_back({BigEndian(bytes.substr(0, 1)), BigEndian(bytes.substr(1, 1)),
                           BigEndian(bytes.substr(2, 2)), BigEndian(bytes.substr(4, 1))});
    }
    return true;
}
