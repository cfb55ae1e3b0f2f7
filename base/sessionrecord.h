// The session table "<prefix>ses.bin", through which the master collects
// values of the other devices: a record count of 2 bytes, then one record of
// 5 bytes per value, big-endian. The translator writes it, the uniter reads
// it; nothing else touches its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct TSessionRecord {
    int32_t NetNum;   // of the device whose list entry shows the value
    int32_t Record;   // that entry's record in the device's parameter table
    int32_t Address;  // the session list's cell for the value in the master
    int32_t Size;     // element size of the value's type
};

constexpr std::size_t kSessionRecordSize = 5;
constexpr std::size_t kMostSessionRecords = 65535;

// Writes the count and the records. False when there are more records than
// the count holds (nothing is written then) or the stream failed.
bool WriteSessionRecords(std::ostream& out, const std::vector<TSessionRecord>& records);

// Reads the records of a whole table. False, with error saying why, when
// the table holds no count or fewer records than it counts; bytes after the
// counted records are passed over.
bool ReadSessionRecords(std::string_view table, std::vector<TSessionRecord>& records,
                        std::string& error);
