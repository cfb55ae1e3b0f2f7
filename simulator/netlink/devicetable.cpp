/*
 * Turns raw controller bytes into a tree of devices, parameter lists and parameters, and looks
 * entries up in it. A reader sets a device's number and kind, asks for the descriptor address,
 * hands the five bytes found there to SetDescriptor and the table bytes to ParseTable, which
 * builds the lists before the parameters that index into them. Two-byte values are big-endian
 * throughout. The tree owns its nodes, so pointers to lists and parameters last only until the
 * table is parsed again or the device is destroyed.
 */
#include "simulator/netlink/devicetable.h"

#include <algorithm>
#include <cstring>

namespace simu {

namespace {

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A fixed-size text field: its bytes up to the first zero.
std::string FieldText(const std::uint8_t* p, std::size_t size) {
    // A field filled to its last byte has no zero, so the search is bounded by size and the whole
    // field is then the text.
    const void* end = std::memchr(p, 0, size);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - p) : size;
    return std::string(reinterpret_cast<const char*>(p), length);
}

}  // namespace

TDevicePar TDevicePar::FromRecord(const std::uint8_t* record) {
    TDevicePar par;
    par.ListIndex = record[0];
    par.Name = FieldText(record + RecordName, ParNameSize);
    par.Address = Get16(record + RecordAddress);
    // Bit 0 is the writable flag and the upper seven bits are the type: 5 gives type 2, writable.
    par.Type = record[RecordType] >> 1;
    par.Writable = (record[RecordType] & 1) != 0;
    return par;
}

TDevicePar* TDeviceList::FindPar(std::string_view name) const {
    for (const auto& par : Pars)
        if (par->Name == name) return par.get();
    return nullptr;
}

std::int32_t TDevice::KindOfModel(std::string_view model) {
    if (model == "ZUQ" || model == "ZUJ" || model == "ZUX") return 0;
    if (model == "KEV") return 1;
    if (model == "KEP") return 2;
    return 3;
}

std::string TDevice::GetLabel() const {
    std::string label = Number < 10 ? "0" : "";
    label += std::to_string(Number) + "-" + Name + "(" + Model + ")";
    std::replace(label.begin(), label.end(), '\t', '@');
    return label;
}

std::uint16_t TDevice::GetDescriptorAddress() const {
    if (Kind == 0) return 0x0A00;
    if (Kind == 2) return 0x0E00;
    return 0x5000;
}

void TDevice::SetDescriptor(const std::uint8_t* descriptor) {
    TableBank = descriptor[0];
    TableAddress = Get16(descriptor + 1);
    TableLength = Get16(descriptor + 3);
}

void TDevice::ParseTable(const std::uint8_t* table, std::size_t length) {
    Lists.clear();
    Name.clear();
    // A table shorter than its header still names the device with what it has.
    if (length > TableDeviceName) {
        Name =
            FieldText(table + TableDeviceName, std::min(DeviceNameSize, length - TableDeviceName));
    }
    // The two-byte offset of the list names ends at byte 5, so at least six bytes must be there
    // before the header is read.
    if (length <= TableListNames + 1) return;
    const std::size_t first = Get16(table + TableFirstRecord);
    const std::size_t names = Get16(table + TableListNames);
    const std::size_t lists = table[TableListCount];
    for (std::size_t i = 0; i < lists; ++i) {
        const std::size_t at = names + ListNameSize * i;
        if (at + ListNameSize > length) break;
        auto list = std::make_unique<TDeviceList>();
        list->Name = FieldText(table + at, ListNameSize);
        Lists.push_back(std::move(list));
    }
    // The records fill the space between their start and the list names: 69 and 145 give (145 -
    // 69) / 38 = 2. The comparison keeps the unsigned subtraction from wrapping.
    const std::size_t records = names > first ? (names - first) / RecordSize : 0;
    for (std::size_t j = 0; j < records; ++j) {
        const std::size_t at = first + RecordSize * j;
        if (at + RecordSize > length) break;
        auto par = std::make_unique<TDevicePar>(TDevicePar::FromRecord(table + at));
        // An index with no list behind it, such as that of a list whose name was cut off, drops
        // the parameter.
        if (static_cast<std::size_t>(par->ListIndex) < Lists.size())
            Lists[static_cast<std::size_t>(par->ListIndex)]->Pars.push_back(std::move(par));
    }
}

bool TDevice::TakeWritten() {
    const bool written = Written;
    Written = false;
    return written;
}

TDeviceList* TDevice::FindList(std::string_view name) const {
    for (const auto& list : Lists)
        if (list->Name == name) return list.get();
    return nullptr;
}

std::vector<std::uint32_t> ParseDeviceNumbers(const std::uint8_t* data, std::size_t length) {
    std::vector<std::uint32_t> numbers;
    if (data == nullptr || length == 0) return numbers;
    const std::size_t count = std::min<std::size_t>(data[0], MaxScannedDevices);
    for (std::size_t i = 0; i < count; ++i) {
        // With 12 bytes received, the numbers at 5 and 10 are taken and the one at 15 ends the
        // loop.
        const std::size_t at = DeviceListFirst + DeviceListStride * i;
        if (at >= length) break;
        numbers.push_back(data[at]);
    }
    return numbers;
}

TDevice* AddDeviceSorted(TDevices& devices, std::unique_ptr<TDevice> device) {
    // The devices must already be sorted. Searching for the first greater number keeps equal
    // numbers in order of arrival: a second 5 put into 3, 5, 9 lands just before 9.
    auto at = std::upper_bound(
        devices.begin(), devices.end(), device->Number,
        [](std::uint32_t number, const std::unique_ptr<TDevice>& d) { return number < d->Number; });
    return devices.insert(at, std::move(device))->get();
}

TDevice* FindDevice(const TDevices& devices, std::uint32_t number) {
    for (const auto& device : devices)
        if (device->Number == number) return device.get();
    return nullptr;
}

}  // namespace simu
