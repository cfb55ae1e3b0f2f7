/*
 * Takes the text a line at a time, turns a record into bytes, tests its length and checksum, and
 * then either copies its data into the image or moves the base that later data records add to
 * their offset. The first bad record ends the reading with its line number and an empty image, so
 * a caller tests Ok before using Bytes. Lines behind the end record are not looked at.
 */
#include "tools/sdcc-stage/hexfile.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Both characters must be hex digits: from_chars has to stop exactly two characters on, so "4G",
// which stops after one, is refused.
std::optional<uint8_t> HexByte(std::string_view text, size_t at) {
    uint8_t value = 0;
    if (at + 2 > text.size()) return std::nullopt;
    const char* const end = text.data() + at + 2;
    const auto [stop, error] = std::from_chars(text.data() + at, end, value, 16);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

THexImage ReadIntelHex(std::string_view text) {
    THexImage image;
    auto fail = [&](int line, const char* what) {
        image.Ok = false;
        image.Error = "line " + std::to_string(line) + ": " + what;
        image.Bytes.clear();
        return image;
    };
    uint32_t base = 0;
    // No data byte can lie at the limit, so this start value means that nothing was written.
    uint32_t lowest = kHexAddressLimit;
    bool ended = false;
    int line = 0;
    size_t pos = 0;
    while (pos < text.size() && !ended) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view record = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        while (!record.empty() && (record.back() == '\r' || record.back() == ' '))
            record.remove_suffix(1);
        if (record.empty()) continue;
        // The shortest record is a colon and five bytes: count, two address bytes, type and
        // checksum, 11 characters. Pairs behind a colon make the length odd.
        if (record[0] != ':' || record.size() < 11 || record.size() % 2 == 0)
            return fail(line, "not a hex record");
        std::vector<uint8_t> bytes;
        bytes.reserve(record.size() / 2);
        for (size_t k = 1; k < record.size(); k += 2) {
            std::optional<uint8_t> b = HexByte(record, k);
            if (!b) return fail(line, "not a hex record");
            bytes.push_back(*b);
        }
        const size_t count = bytes[0];
        if (bytes.size() != count + 5) return fail(line, "record length does not match its data");
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        // :00000001FF sums to 0x01 + 0xFF = 0x100, which is 0 in eight bits.
        if (sum != 0) return fail(line, "checksum mismatch");
        const uint32_t offset = (uint32_t{bytes[1]} << 8) | bytes[2];
        const uint8_t type = bytes[3];
        const uint8_t* data = bytes.data() + 4;
        switch (type) {
            case 0x00: {
                if (count == 0) break;
                // 64 bits, because a base of 0xFFFF0000 plus offset 0xFFFF and a count would wrap
                // in 32 and pass the limit test.
                const uint64_t address = uint64_t{base} + offset;
                if (address + count > kHexAddressLimit)
                    return fail(line, "address beyond the device address range");
                if (image.Bytes.size() < address + count) image.Bytes.resize(address + count, 0xFF);
                std::copy(data, data + count, image.Bytes.begin() + address);
                lowest = std::min(lowest, static_cast<uint32_t>(address));
                break;
            }
            case 0x01:
                ended = true;
                break;
            case 0x02:
                if (count != 2) return fail(line, "bad segment record");
                // Segment 0x1000 becomes base 0x10000.
                base = ((uint32_t{data[0]} << 8) | data[1]) << 4;
                break;
            case 0x04:
                if (count != 2) return fail(line, "bad address record");
                base = ((uint32_t{data[0]} << 8) | data[1]) << 16;
                break;
            case 0x03:
            case 0x05:
                break;
            default:
                return fail(line, "unknown record type");
        }
    }
    if (!ended) return fail(line, "no end record");
    image.LowestAddress =
        lowest == kHexAddressLimit ? static_cast<uint32_t>(image.Bytes.size()) : lowest;
    return image;
}
