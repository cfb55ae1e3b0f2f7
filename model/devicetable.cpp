#include "model/devicetable.h"

#include "model/algoblock.h"
#include "model/fileutils.h"

namespace {

// The width of the name column; the number column follows it.
constexpr size_t kNameWidth = 50;
constexpr size_t kNumberWidth = 7;

std::string Rule() { return std::string(kNameWidth + 1 + kNumberWidth + 1 + 4, '-'); }

// text cut to width, or padded with blanks up to it.
std::string Column(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

void TDeviceTable::StartReport() {
    FLines.clear();
    FRows.clear();
    FLines.push_back(Column("Name", kNameWidth) + "|" + Column(" Net #", kNumberWidth) + "|");
    FLines.push_back(Rule());
}

void TDeviceTable::AddDevice(std::string_view deviceName, std::string_view modification,
                             std::string_view fileName, int32_t deviceType, int32_t number) {
    std::string name(deviceName);
    name += ":";
    name += modification;
    // A number wider than its column pushes the rest of the line right
    // rather than lose digits.
    std::string numberText = " " + std::to_string(number);
    if (numberText.size() < kNumberWidth) numberText.resize(kNumberWidth, ' ');
    FLines.push_back(Column(std::move(name), kNameWidth) + "|" + numberText + "| NEW");
    FLines.push_back(Rule());

    std::string folder, file;
    SplitFileName(fileName, folder, file);
    FRows.push_back(TDeviceStruct{std::move(file), number, deviceType});
}

void TDeviceTable::AddDevice(const TAlgoBlock& device, int32_t number) {
    AddDevice(device.GetDeviceName(), device.GetModification(), device.GetFileName(),
              device.GetDeviceType(), number);
}

std::string TDeviceTable::DeviceImageFileName(int32_t number) const {
    for (auto row = FRows.rbegin(); row != FRows.rend(); ++row) {
        if (row->NetNum != number) continue;
        if (row->FileName.empty()) break;
        return ChangeExtension(row->FileName, ".bin");
    }
    return "load.bin";
}
