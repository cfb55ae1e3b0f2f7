/*
 * Carries the device configuration between records and XML, with the field rows registered by each
 * DefineFields tying element names to members. For reading, ReadConfigFile opens the file and
 * ReadConfig parses it into an element tree, from which the TConfig then fills itself. The
 * Validate methods leave their reason in the FError of the TConfig, and ReadConfig puts the file's
 * name in front of it.
 */
#include "base/deviceconfig.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "xml/codepage.h"
#include "xml/xmlreader.h"

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF gives the blank, so "a\r\nb" becomes "a b"
        // with one blank, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

void AppendMemoryMapRows(TMemoryMap& map, char parsLocShort, TDevice* device,
                         std::vector<TXMLFieldDesc>& rows) {
    // The rows hold the addresses of map's members, so map, and device when given, must stay in
    // place while the rows are in use.
    rows.insert(rows.end(), {
        FieldHex("CODELOC", 'F', &map.FCodeLoc),
        FieldInt("CODESIZE", 'C', &map.FCodeSize),
        FieldHex("CODEEND", 'K', &map.FCodeEnd),
        FieldHex("TRANSLOC", 'R', &map.FTransLoc),
        FieldInt("TRANSSIZE", 'A', &map.FTransSize),
        FieldHex("SCHEDLOC", 'G', &map.FSchedLoc),
        FieldInt("SCHEDSIZE", 'H', &map.FSchedSize),
        FieldHex("SESLOC", 'Q', &map.FSesLoc),
        FieldInt("SESSIZE", 'I', &map.FSesSize),
        FieldInt("SESRAM", 'j', &map.FSesRam),
        FieldHex("MODEMLOC", 'M', &map.FModemLoc),
        FieldInt("MODEMSIZE", 'O', &map.FModemSize),
        FieldHex("ARCLOC", 'W', &map.FArcLoc),
        FieldInt("ARCSIZE", 'Y', &map.FArcSize),
        FieldInt("PAGESIZE", 'P', &map.FPageSize),
        FieldHex("PARSLOC", parsLocShort, &map.FParsLoc),
        FieldHex("DEFAULTSLOC", 'D', &map.FDefaultsLoc),
    });
    // Each device row goes just ahead of its matching space row, TEMPSIZE before TEMPSPACE for
    // instance. Without a device these rows are left out and the others keep their order.
    if (device) rows.push_back(FieldInt("TEMPSIZE", 'Z', &device->FTempSize));
    rows.push_back(FieldInt("TEMPSPACE", 'E', &map.FTempSpace));
    rows.push_back(FieldHex("TEMPTOP", 'B', &map.FTempTop));
    if (device) rows.push_back(FieldInt("SAVEDSIZE", 'V', &device->FSavedSize));
    rows.push_back(FieldInt("SAVEDSPACE", 'S', &map.FSavedSpace));
    if (device) rows.push_back(FieldInt("CLOCKSIZE", 'l', &device->FClockSize));
    rows.push_back(FieldInt("CLOCKSPACE", 's', &map.FClockSpace));
    rows.push_back(FieldHex("CODE", 'X', &map.FCode));
}

TDevice::TDevice() {
    // Both members belong to the base TMemoryMap, which starts them at 0, so they are assigned in
    // the body; a member initializer list cannot name them.
    FModemSize = 1;
    FPageSize = 1;
}

void TDevice::DefineFields() {
    std::vector<TXMLFieldDesc> rows = {
        FieldString("TYPE", 'T', &FType),
        FieldString("NETTYPE", 'N', &FNetType),
        FieldInt("NETNUM", 'U', &FNetNum),
    };
    // The device is passed twice: as the memory map it inherits and as the owner of the extra size
    // rows.
    AppendMemoryMapRows(*this, 'J', this, rows);
    rows.push_back(FieldBool("MAKE", 'L', &FMake));
    rows.push_back(FieldString("NAME", 'n', &FName));
    rows.push_back(FieldString("NOIMAGE", 'i', &FNoImageText));
    RegisterFields(rows.data(), static_cast<int32_t>(rows.size()));
}

void TDevice::MarkNoImage(std::string_view name) {
    // The flag makes IsBuilt false at once in this process, while the text is what goes into the
    // file; Validate turns it back into the flag on reading.
    FNoImage = true;
    FNoImageText.Assign(std::string_view("TRUE"));
    if (name.empty())
        FName.Reset();
    else
        FName.Assign(name);
}

bool TDevice::Validate() {
    auto refuse = [this](const std::string& what) {
        // The reason goes to the parent TConfig, and without such a parent only the false result
        // remains. The number is the parent's current count plus one, so with two devices on its
        // list the message says "device 3".
        if (auto* config = dynamic_cast<TConfig*>(GetParent()))
            config->FError = "device " + std::to_string(config->GetDeviceCount() + 1) + " " + what;
        return false;
    };
    if (FNoImageText.HasValue() && !XMLTextToBool(FNoImageText.Get(), &FNoImage))
        return refuse("has NOIMAGE \"" + OneLine(FNoImageText.View()) +
                      "\", neither TRUE nor FALSE");
    // Without a NETTYPE the role stays as it was, which is slave for a fresh device.
    if (!FNetType.HasValue()) return true;
    // Upper-casing first lets "slave" match "SLAVE"; a refused role is therefore quoted in upper
    // case too.
    UpperCase(FNetType.Data());
    if (std::strcmp(FNetType.Get(), "SLAVE") == 0) {
        FSlave = true;
    } else if (std::strcmp(FNetType.Get(), "MASTER") == 0) {
        FSlave = false;
    } else {
        return refuse("has the network role \"" + OneLine(FNetType.View()) +
                      "\", neither SLAVE nor MASTER");
    }
    return true;
}

void TConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TDevice>("DEVICE", 'D', &FDevices),
    };
    RegisterFields(rows);
}

bool TConfig::Validate() {
    if (FDevices.GetCount() == 0) {
        FError = "no DEVICE element";
        return false;
    }
    for (int32_t i = 0; i < FDevices.GetCount(); ++i) {
        const TDevice* device = GetDevice(i);
        // Only devices that get an image are checked. Number 0 passes because IsMade is already
        // false for it, whereas -1 or 254 on a device to be built is refused.
        if (device->IsBuilt() && (device->FNetNum < 1 || device->FNetNum > kHighestNetNum)) {
            FError = "device " + std::to_string(i + 1) + " has the network number " +
                     std::to_string(device->FNetNum) + ", outside 1 to " +
                     std::to_string(kHighestNetNum);
            return false;
        }
    }
    return true;
}

bool TConfig::Write(const std::string& path, std::string* error) {
    return WriteFile(path, TFileMode::Text, error);
}

bool ReadConfig(std::istream& in, const std::string& name, TConfig& config, std::string& error) {
    TXMLReadError readError;
    // The tree is released through TXMLElement::Free on every way out of the function, including
    // the refusal below.
    const std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(
        TXMLElement::Read(in, nullptr, &readError), &TXMLElement::Free);
    if (!root) {
        error = readError.Message(name);
        return false;
    }
    if (config.ReadElement(root.get())) return true;
    // ReadElement can fail without leaving a reason in FError, so a general text stands in for it.
    error =
        name + ": " + (config.FError.empty() ? "a DEVICE element does not read" : config.FError);
    return false;
}

bool ReadConfigFile(const std::string& path, TConfig& config, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return ReadConfig(in, path, config, error);
}
