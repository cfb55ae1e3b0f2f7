#include "uniter/general.h"

#include "uniter/files.h"
#include "base/resultstream.h"
#include "uniter/unitedevice.h"
#include "xml/atomicfile.h"

std::string NoImageNote(const TDevice& device, const TMessages* messages) {
    std::string note;
    // The note is one line of the report, whatever the name and type hold.
    if (device.FName.HasValue() && !device.FName.View().empty())
        note += OneLine(device.FName.View()) + ' ';
    note += '(';
    note += OneLine(device.FType.View());
    note += ", ";
    note += MessageText(messages, miNetNumber);
    note += ' ' + std::to_string(device.FNetNum) + ") ";
    note += MessageText(messages, miNoImage);
    return note;
}

bool WriteTransferImage(const TDevice& device, const std::string& prefix,
                        std::ostream& resultStream, std::string& error) {
    // A device the build makes no image of has no transfer image either.
    if (device.FSlave || device.FNoImage) return true;
    std::string image;
    if (device.FTransLoc != 0) {
        std::optional<std::string> table;
        if (!ReadOptionalFile(prefix + "t.bin", table, error)) return false;
        if (table) {
            if (!WriteSectionHeader(image, device.FTransLoc, static_cast<int64_t>(table->size()))) {
                error = prefix + "t.bin: the transfer table of " + std::to_string(table->size()) +
                        " bytes is longer than a section holds (" +
                        std::to_string(kMaxSectionLength) + ")";
                return false;
            }
            image += *table;
        }
    }
    image.append(5, '\0');
    return WriteWholeFile(prefix + ".trans.bin", image, TFileMode::Binary, error) &&
           WriteResultRecord(resultStream, kTransferRecord, image, &error);
}

bool WriteGeneral(TUniterConfig& config, const std::string& prefix, std::string& error) {
    // Replaced whole so the editor never reads half a stream, but not synced:
    // the next build makes it again.
    TAtomicFile general(prefix + ".general", TFileMode::Binary, TAtomicFile::Unsynced);
    if (!general.Open()) {
        error = general.Error();
        return false;
    }
    std::ostream& stream = general.Stream();
    WriteResultCount(stream, config.GetDeviceCount());
    // A device of which no image is made although it would be built is
    // named in a note ahead of the devices' parts.
    std::string report;
    for (int32_t i = 0; i < config.GetDeviceCount(); ++i) {
        const TDevice& device = *config.GetDevice(i);
        if (device.FNoImage && device.IsMade())
            report += NoImageNote(device, config.FMessages) + "\n";
    }
    for (int32_t i = 0; i < config.GetDeviceCount(); ++i) {
        TDevice& device = *config.GetDevice(i);
        if (!UniteDevice(device, prefix, i, stream, config.FMessages, config.FCodePage, error) ||
            !WriteTransferImage(device, prefix, stream, error)) {
            return false;
        }
        std::optional<std::string> listing;
        if (!ReadOptionalFile(prefix + "e" + std::to_string(i) + ".txt", listing, error)) {
            return false;
        }
        report += kReportRule;
        report += '\n';
        report += listing.value_or("");
        report += "\n\n";
    }
    if (!WriteWholeFile(prefix + "d.general", report, TFileMode::Binary, error) ||
        !WriteResultRecord(stream, kReportRecord, report, &error)) {
        return false;
    }
    if (!general.Commit()) {
        error = general.Error();
        return false;
    }
    return true;
}
