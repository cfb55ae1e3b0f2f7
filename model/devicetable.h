// The table of the devices of the last export: the text report of their
// names and network numbers, and the rows from which the build result
// reader names each device's image file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TAlgoBlock;

// One device as the export listed it.
struct TDeviceStruct {
    // The file name of the device block, without its folder.
    std::string FileName;
    // The number under which the export listed the device.
    int32_t NetNum = 0;
    int32_t DeviceType = 0;
};

class TDeviceTable {
  public:
    // Starts the report with its heading and rule and empties the rows.
    void StartReport();
    // Adds the report line of one device (its name and modification cut or
    // padded to one column, then number) and its row; fileName may carry a
    // folder, which the row leaves out.
    void AddDevice(std::string_view deviceName, std::string_view modification,
                   std::string_view fileName, int32_t deviceType, int32_t number);
    // The same from the device block.
    void AddDevice(const TAlgoBlock& device, int32_t number);

    // The file name of the image of device number: the file name of the
    // last row listed under that number with the extension ".bin";
    // "load.bin" when no row, or a row without file name, has it.
    std::string DeviceImageFileName(int32_t number) const;

    // The report text, line by line, as the report window shows it.
    const std::vector<std::string>& GetLines() const { return FLines; }
    const std::vector<TDeviceStruct>& GetRows() const { return FRows; }

    const std::string& GetProjectFileName() const { return FProjectFileName; }
    void SetProjectFileName(std::string_view name) { FProjectFileName = name; }

  private:
    std::vector<std::string> FLines;
    std::vector<TDeviceStruct> FRows;
    std::string FProjectFileName;
};
