/*
 * Converts between the text of a watch value and the big-endian bytes a controller holds, and
 * builds the read and write requests for a bound parameter. For a read, MakeTakeRequest tells how
 * many data bytes to expect and FormatDeviceValue later turns them into text. For a write,
 * MakePutRequest parses the text, compares it with the value remembered in the binding and builds
 * a packet only when one is needed. The value type comes from the caller, not from the parameter's
 * table record, and both directions must treat it alike.
 */
#include "simulator/netlink/devicevalue.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "simulator/simu/clocktext.h"

namespace simu {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole text as a number of the base; false when anything else is in it.
bool WholeNumber(std::string_view text, long long& value, int base) {
    text = TrimBlanks(text);
    // std::from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Stopping before the end means stray characters, as in "12x"; a number too large for the type
    // comes back as an error.
    return error == std::errc() && end == text.data() + text.size();
}

bool WholeFloat(std::string text, double& value) {
    // A decimal comma is accepted as a point: "1,5" reads as 1.5. The text is taken by value
    // because it is changed here.
    std::replace(text.begin(), text.end(), ',', '.');
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    return error == std::errc() && end == t.data() + t.size();
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

void TBindRef::Set(TDevice* device, TDeviceList* list, TDevicePar* par) {
    Device = device;
    List = list;
    Par = par;
    // The number and names are copied, not referenced, so they outlast the device tables. A null
    // part leaves 0 or an empty name.
    Number = device != nullptr ? device->Number : 0;
    ListName = list != nullptr ? list->Name : std::string();
    ParName = par != nullptr ? par->Name : std::string();
}

std::string TBindRef::GetText() const {
    if (!IsComplete()) return {};
    return Device->GetLabel() + " . " + List->Name + " . " + Par->Name;
}

std::uint16_t DeviceValueSize(std::int32_t type) {
    switch (type) {
        case ptBool:
            return 1;
        case ptFloat:
            return 4;
        default:
            return 2;
    }
}

std::string FormatDeviceValue(std::int32_t type, const std::uint8_t* data, std::size_t length) {
    if (data == nullptr || length < DeviceValueSize(type)) return {};
    switch (type) {
        case ptBool:
            return data[0] != 0 ? "1" : "0";
        case ptFloat: {
            // The high word comes first: bytes 41 20 00 00 make 0x41200000, which is 10 and prints
            // as "10.000000".
            const std::uint32_t bits =
                static_cast<std::uint32_t>(Get16(data)) << 16 | Get16(data + 2);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            // Room for the largest float in fixed notation, whatever the locale.
            char text[64];
            auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                     std::chars_format::fixed, 6);
            return std::string(text, end.ptr);
        }
        case ptTime:
        case ptDate: {
            // The clock digits are BCD, so printing the word in hex gives them back: 0x1230
            // becomes "1230". The last byte is kept out of the conversion so that the text stays
            // zero-terminated.
            char hex[8] = {};
            std::to_chars(hex, hex + sizeof hex - 1, Get16(data), 16);
            return RebuildClockText(hex, type == ptTime ? ':' : '/');
        }
        default:
            return std::to_string(Get16(data));
    }
}

std::size_t MakeTakeRequest(const TItemBinding& binding, std::int32_t type, TNetProtocol& protocol,
                            std::uint16_t& length) {
    length = 0;
    if (!binding.Take.IsComplete()) return 0;
    length = DeviceValueSize(type);
    return protocol.BuildRead(binding.Take.Device->Number, msParameters, 0,
                              binding.Take.Par->Address, length);
}

TPutResult MakePutRequest(TItemBinding& binding, std::int32_t type, const char* value, bool force,
                          TNetProtocol& protocol, std::size_t& size) {
    // Set before the checks, so a result other than Request leaves no stale size behind.
    size = 0;
    if (!binding.Put.IsComplete()) return TPutResult::NoBinding;
    if (value == nullptr) return TPutResult::Unreadable;
    TDevice& device = *binding.Put.Device;
    const std::uint16_t address = binding.Put.Par->Address;
    const std::string_view text = value;
    switch (type) {
        case ptBool: {
            // The match is exact, without trimming; any other text counts as false rather than as
            // unreadable.
            const bool flag = text == "TRUE" || text == "1";
            if (!force && flag == binding.LastBool) return TPutResult::Unchanged;
            // As in the other cases, the value is remembered and the device marked when the
            // request is built, before it is sent.
            binding.LastBool = flag;
            device.MarkWritten();
            size = protocol.BuildWriteBool(device.Number, address, flag);
            return TPutResult::Request;
        }
        case ptFloat: {
            double number = 0;
            if (!WholeFloat(std::string(text), number)) return TPutResult::Unreadable;
            const auto narrowed = static_cast<float>(number);
            // Compared after narrowing, because the double parsed from "0.1" would never equal the
            // stored float.
            if (!force && narrowed == binding.LastFloat) return TPutResult::Unchanged;
            binding.LastFloat = narrowed;
            device.MarkWritten();
            size = protocol.BuildWriteFloat(device.Number, address, narrowed);
            return TPutResult::Request;
        }
        default: {
            // TIME and DATE are written in BCD: their digits read as hex.
            long long number = 0;
            // "12:30" loses its separator and is read in base 16 as 0x1230, the form
            // FormatDeviceValue prints back. Other types are read in base 10.
            const bool clock = type == ptTime || type == ptDate;
            std::string digits(text);
            if (clock) std::erase_if(digits, [](char c) { return c == ':' || c == '/'; });
            if (!WholeNumber(digits, number, clock ? 16 : 10)) return TPutResult::Unreadable;
            // Negative INT values go as their 16-bit two's complement.
            if (number > 0xFFFF || number < (clock ? 0 : -0x8000)) return TPutResult::OutOfRange;
            // Kept wider than 16 bits so that -1 and 65535 differ in the comparison, although both
            // are sent as 0xFFFF.
            const auto word = static_cast<std::int32_t>(number);
            if (!force && word == binding.LastInt) return TPutResult::Unchanged;
            binding.LastInt = word;
            device.MarkWritten();
            size = protocol.BuildWriteInt(device.Number, address, static_cast<std::uint16_t>(word));
            return TPutResult::Request;
        }
    }
}

}  // namespace simu
