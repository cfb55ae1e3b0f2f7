/*
 * Builds one device's image out of sections, each a header of address and length followed by data,
 * and checks what the device uses against its memory. UniteDevice reads the optional input files,
 * appends their sections through TImageBuilder and collects overflow texts and usage lines in
 * TDeviceReport. The descriptor is reserved at the front and filled in last, because it holds
 * places found on the way. An overflow does not stop the work: it clears FOk, and the result
 * stream then gets the messages instead of the image.
 */
#include "uniter/unitedevice.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "base/byteorder.h"
#include "base/sessionrecord.h"
#include "uniter/files.h"
#include "uniter/linkermap.h"
#include "base/resultstream.h"

namespace {

constexpr int64_t kDescriptorSize = 64;
constexpr std::size_t kSpansSize = 11;
constexpr int64_t kScheduleSize = 16;
// Five zero bytes read as a section header with address 0 and length 0.
const std::string kClosingSection(5, '\0');

// The buffer limits n to 4 bytes, here and in PutReversed.
void AppendReversed(std::string& out, int64_t value, int n) {
    std::uint8_t bytes[4];
    ReverseBytes(value, bytes, n);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// Overwrites in place, so the n bytes from at on must already exist.
void PutReversed(std::string& out, std::size_t at, int64_t value, int n) {
    std::uint8_t bytes[4];
    ReverseBytes(value, bytes, n);
    for (int k = 0; k < n; ++k) out[at + k] = static_cast<char>(bytes[k]);
}

std::string Hex(int64_t address) {
    char text[24];
    // Keeps the 24 bits a section header stores, so an address of -1 shows as 0xFFFFFF.
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address & 0xFFFFFF));
    return text;
}

// Places the device's sections one after another into its image.
class TImageBuilder {
  public:
    // The error string is the caller's, so a text set by TooLong is already in place when
    // UniteDevice returns false.
    TImageBuilder(const TDevice& device, std::string& error) : FDevice(device), FError(error) {}

    std::string& Bytes() { return FBytes; }

    bool Header(const char* what, int64_t address, int64_t length) {
        return WriteSectionHeader(FBytes, address, length) || TooLong(what, address, length);
    }

    // Returns false in every case, so that callers can return its result directly.
    bool TooLong(const char* what, int64_t address, int64_t length) {
        FError = "device " + std::to_string(FDevice.FNetNum) + ": the " + what + " at " +
                 Hex(address) + " is " + std::to_string(length) +
                 " bytes long, more than a section holds (" + std::to_string(kMaxSectionLength) +
                 ")";
        return false;
    }

    bool Section(const char* what, int64_t address, std::string_view data) {
        if (!Header(what, address, static_cast<int64_t>(data.size()))) return false;
        FBytes += data;
        return true;
    }

  private:
    const TDevice& FDevice;
    std::string& FError;
    std::string FBytes;
};

int64_t LengthOf(const std::optional<std::string>& bytes) {
    return bytes ? static_cast<int64_t>(bytes->size()) : 0;
}

}  // namespace

// A multiple of b stays as it is, and so does any value when b is not positive. With b = 256, 6000
// becomes 256 * (23 + 1) = 6144.
int64_t RoundUpToMultiple(int64_t a, int64_t b) {
    if (b <= 0 || a % b == 0) return a;
    return b * (a / b + 1);
}

bool WriteSectionHeader(std::string& image, int64_t address, int64_t length) {
    // Checked before anything is appended, so a refused section leaves the image unchanged.
    if (length < 0 || length > kMaxSectionLength) return false;
    AppendReversed(image, address, 3);
    AppendReversed(image, length, 2);
    return true;
}

// Adds exactly n bytes, or none when n is not positive. An input longer than n is not cut but
// replaced by zeros: for n = 4, three bytes get one zero behind them, while five bytes give four
// zeros.
void CopyStreamPadded(const std::optional<std::string>& input, std::string& image, int64_t n) {
    if (n <= 0) return;
    auto size = static_cast<std::size_t>(n);
    if (input && input->size() <= size) {
        image += *input;
        image.append(size - input->size(), '\0');
    } else {
        image.append(size, '\0');
    }
}

// A record of size 1 takes a single bit, any other 8 bits per unit of size: sizes 1 and 4 give 1 +
// 32 = 33.
bool CountSessionBits(std::string_view table, int64_t& bits, std::string& error) {
    bits = 0;
    std::vector<TSessionRecord> records;
    if (!ReadSessionRecords(table, records, error)) return false;
    for (const TSessionRecord& record : records)
        bits += record.Size == 1 ? 1 : 8 * static_cast<int64_t>(record.Size);
    return true;
}

void TDeviceReport::Text(int32_t index) {
    FMessageText += ::MessageText(FMessages, index);
}

// Using nothing is never an overflow, even in a region of size 0. The excess is a percentage of
// the size, raised to 1 when it rounds down to 0: 1200 of 1000 gives 20%, 1005 of 1000 gives 1%. A
// region of size 0 has no percentage, so none is printed.
void TDeviceReport::CheckRegion(TMsgIndex kind, TMsgIndex region, int64_t used, int64_t size) {
    if (used != 0 && (size == 0 || size < used)) {
        int64_t percent = 0;
        if (size != 0) {
            percent = (used - size) * 100 / size;
            if (percent == 0) percent = 1;
        }
        Text(miErr);
        FMessageText += ": ";
        if (percent > 0) FMessageText += std::to_string(percent) + "% ";
        Text(kind);
        FMessageText += " (";
        Text(region);
        FMessageText += ")\n";
        Text(miInDev);
        FMessageText += std::to_string(FDevice.FNetNum) + "\n\n";
        FDevice.FOk = false;
    }
    // The temporary RAM may be checked twice for one device, against different figures, and gets
    // no usage line.
    if (region == miTempSp) return;
    FUsageLines += kind == miRamOfw ? "RAM" : "ROM";
    FUsageLines += " (";
    FUsageLines += ::MessageText(FMessages, region);
    FUsageLines += "): " + std::to_string(used) + " of " + std::to_string(size) + " bytes used\n";
}

void TDeviceReport::ReportMissingCode() {
    Text(miTransFail);
    FMessageText += "\n";
    Text(miInDev);
    FMessageText += std::to_string(FDevice.FNetNum) + "\n\n";
    FDevice.FOk = false;
}

// False means a file could not be read or written, the session table did not parse, or a section
// was too long. Overflows and missing code still return true. A failure before the output step
// leaves this device's output files untouched.
bool UniteDevice(TDevice& device, const std::string& prefix, int32_t index,
                 std::ostream& resultStream, const TMessages* messages, int32_t codePage,
                 std::string& error) {
    if (!device.IsBuilt()) return true;
    const std::string number = std::to_string(index);
    auto named = [&](const char* before, const char* after) {
        return prefix + before + number + after;
    };
    TDeviceReport report(device, messages);
    TImageBuilder image(device, error);
    // Reused for each input; ReadOptionalFile resets it first, so a missing file can't show the
    // bytes of the one before.
    std::optional<std::string> file;

    // The linked program's RAM top against the top of the temporary RAM;
    // when that fails the sizes the translator counted are not checked.
    if (device.FTempTop != 0) {
        std::ifstream map(named("a", ".m51"), std::ios::binary);
        if (map) {
            int32_t top = ReadMapRamTop(map);
            if (map.bad()) {
                error = "cannot read " + named("a", ".m51");
                return false;
            }
            report.CheckRegion(miRamOfw, miTempSp, top, device.FTempTop);
        }
    }
    if (device.FOk) {
        report.CheckRegion(miRamOfw, miTempSp, device.FTempSize, device.FTempSpace);
        report.CheckRegion(miRamOfw, miParSp, device.FSavedSize, device.FSavedSpace);
        report.CheckRegion(miRamOfw, miClockSp, device.FClockSize, device.FClockSpace);
    }

    // The code section: the descriptor, then the code behind it.
    if (!ReadOptionalFile(named("a", ".bin"), file, error)) return false;
    std::string& bytes = image.Bytes();
    // The length is not known yet: 0 holds the place, which is overwritten at offset 3 below. A
    // length of 0 is never refused, so the result needs no check.
    image.Header("code", device.FCodeLoc, 0);
    bytes.append(kDescriptorSize, '\0');
    if (file && !file->empty()) {
        const auto length = static_cast<int64_t>(file->size());
        int64_t n = 0;
        if (length > device.FCodeLoc) {
            // Offsets in the file are code addresses, and the first 64 bytes at FCodeLoc give way
            // to the descriptor. With FCodeLoc 4096 and a file of 6000 bytes, n is 1840, the copy
            // starts at 4160 and the section is 1904 bytes long.
            n = std::max<int64_t>(0, length - device.FCodeLoc - kDescriptorSize);
            // Bytes before the start of the file read as zeros.
            int64_t from = device.FCodeLoc + kDescriptorSize;
            if (from < 0) {
                bytes.append(static_cast<std::size_t>(std::min(n, -from)), '\0');
            }
            if (length > std::max<int64_t>(from, 0)) {
                bytes.append(*file, static_cast<std::size_t>(std::max<int64_t>(from, 0)),
                             std::string::npos);
            }
            report.CheckRegion(miRomOfw, miProgSp, kDescriptorSize + n, device.FCodeSize);
        }
        const int64_t sectionLength = kDescriptorSize + n;
        if (sectionLength > kMaxSectionLength) {
            return image.TooLong("code", device.FCodeLoc, sectionLength);
        }
        PutReversed(bytes, 3, sectionLength, 2);
        // FCodeEndAddr keeps the end of the code for the descriptor, while FPlaceEnd moves on
        // behind the parameter table.
        device.FCodeEndAddr = device.FPlaceEnd = device.FCodeLoc + sectionLength;
    } else {
        report.ReportMissingCode();
    }

    if (device.FPageSize != 0 && device.FSchedSize > 0) {
        if (!image.Section("schedule", device.FSchedLoc, std::string(kScheduleSize, '\0'))) {
            return false;
        }
    }

    // The parameter table goes to its fixed place, or to the next page
    // behind the code.
    if (device.FPageSize != 0) {
        const bool fixed = device.FParsLoc >= 0;
        // A negative FParsLoc means there is no fixed place. Code ending at 6000 with pages of 256
        // bytes puts the table at 6144.
        const int64_t place =
            fixed ? device.FParsLoc : RoundUpToMultiple(device.FPlaceEnd, device.FPageSize);
        if (!ReadOptionalFile(named("p", ".bin"), file, error)) return false;
        if (file) {
            device.FParTableLoc = place;
            device.FParTableSize = LengthOf(file);
            if (!image.Section("parameter table", place, *file)) return false;
        }
        device.FPlaceEnd = place + LengthOf(file);
        // A fixed table is measured from its own start. A table behind the code is measured from
        // FCodeLoc, so the code and the gap up to the page count as used too.
        const int64_t base = fixed ? device.FParsLoc : device.FCodeLoc;
        report.CheckRegion(miRomOfw, miTabSp, device.FPlaceEnd - base, device.FCodeEnd - base);
    }

    if (device.FDefaultsLoc > 0) {
        if (!ReadOptionalFile(named("d", ".bin"), file, error)) return false;
        if (file && !image.Section("defaults image", device.FDefaultsLoc, *file)) return false;
    }

    // Only masters carry these two tables. Their file names have no device number, so all masters
    // of a project read the same files.
    if (!device.FSlave) {
        if (device.FSesLoc != 0) {
            if (!ReadOptionalFile(prefix + "ses.bin", file, error)) return false;
            int64_t bits = 0;
            if (file && !CountSessionBits(*file, bits, error)) {
                error = prefix + "ses.bin: " + error;
                return false;
            }
            // Both figures are in bits: FSesRam counts bytes, hence the factor 8.
            report.CheckRegion(miRamOfw, miSesPSp, bits, int64_t{device.FSesRam} * 8);
            if (file && !image.Section("session table", device.FSesLoc, *file)) return false;
            report.CheckRegion(miRomOfw, miSesSp, LengthOf(file), device.FSesSize);
        }
        if (device.FTransLoc != 0) {
            if (!ReadOptionalFile(prefix + "t.bin", file, error)) return false;
            if (file && !image.Section("transfer table", device.FTransLoc, *file)) return false;
            report.CheckRegion(miRomOfw, miTransSp, LengthOf(file), device.FTransSize);
        }
    }

    if (device.FModemLoc != 0 && device.FModemSize > 0) {
        // One header covers both tables. Each is padded to FModemSize, so the second starts at
        // FModemLoc + FModemSize; a table that is too long is reported as an overflow and leaves
        // zeros in its place.
        if (!image.Header("modem tables", device.FModemLoc, int64_t{device.FModemSize} * 2)) {
            return false;
        }
        for (auto [letter, region] : {std::pair{"mp", miMomPSp}, std::pair{"me", miMomASp}}) {
            if (!ReadOptionalFile(named(letter, ".bin"), file, error)) return false;
            report.CheckRegion(miRomOfw, region, LengthOf(file), device.FModemSize);
            CopyStreamPadded(file, bytes, device.FModemSize);
        }
    }

    if (device.FArcLoc > 0) {
        if (!ReadOptionalFile(named("arc", ".bin"), file, error)) return false;
        // Without a file the section still exists and holds two zero bytes.
        if (!image.Section("archive table", device.FArcLoc, file ? *file : std::string(2, '\0'))) {
            return false;
        }
    }
    bytes += kClosingSection;

    // The descriptor, now that every place is known. Without memory spans
    // the code end and the code page move up into their place; short spans
    // leave zeros, so the fields behind them keep their offsets. The code
    // itself begins behind the descriptor either way.
    if (!ReadOptionalFile(named("", ".fs"), file, error)) return false;
    // Skips the five header bytes of the code section, so at is the first byte of the descriptor.
    std::size_t at = 5;
    PutReversed(bytes, at, device.FParTableLoc, 3);
    PutReversed(bytes, at + 3, device.FParTableSize, 2);
    PutReversed(bytes, at + 5, device.FSchedLoc, 3);
    PutReversed(bytes, at + 8, device.FSchedSize, 2);
    std::size_t spans = file ? kSpansSize : 0;
    if (file) file->copy(bytes.data() + at + 10, kSpansSize);
    // With spans the last bytes written are 28 and 29, well inside the 69 bytes of header and
    // descriptor, so the code behind is not touched.
    PutReversed(bytes, at + 10 + spans, device.FCodeEndAddr, 2);
    PutReversed(bytes, at + 12 + spans, codePage, 2);
    // This is the first address byte of the code section's header. It must be set after the header
    // is written, or the header would overwrite it.
    bytes[0] = static_cast<char>(device.FCode & 0xFF);

    // The text follows a closing section, so the sections end before it begins.
    std::string messageImage = kClosingSection + ToTextMode(report.MessageText());
    // The usage lines must be in the listing before this returns, because WriteGeneral then reads
    // that file into the report. They are appended, so another call on the same listing adds a
    // second block.
    if (!WriteWholeFile(named("", ".uni.bin"), bytes, TFileMode::Binary, error) ||
        !WriteWholeFile(named("", ".msg.bin"), messageImage, TFileMode::Binary, error) ||
        !AppendToFile(named("e", ".txt"), "\nMemory Usage:\n" + report.UsageLines(),
                      TFileMode::Text, error) ||
        !WriteWholeFile(named("", ".uni1.bin"), bytes, TFileMode::Binary, error)) {
        return false;
    }
    // A device that failed its checks still gets its record under its network number, holding the
    // messages.
    return WriteResultRecord(resultStream, device.FNetNum, device.FOk ? bytes : messageImage,
                             &error);
}
