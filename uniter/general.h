// The end of a build: the build result stream with every device's record,
// the masters' transfer images and the build report.
#pragma once

#include <ostream>
#include <string>

#include "uniter/config.h"

// The note of a device that gets no image: its name (when it has one), its
// type and network number, and that it gets no image, in the texts of
// messages; no line end.
std::string NoImageNote(const TDevice& device, const TMessages* messages);

// For a master: "<prefix>.trans.bin" (the transfer table placed at its
// address, then the closing section), appended to the stream as record 255.
// Nothing for a slave. false (error says why) when it cannot be written.
bool WriteTransferImage(const TDevice& device, const std::string& prefix,
                        std::ostream& resultStream, std::string& error);

// Unites every device, writes "<prefix>.general" (the result stream, whole
// or not at all) and "<prefix>d.general" (the report, also its last record).
// The report opens with the notes of the devices that get no image.
bool WriteGeneral(TUniterConfig& config, const std::string& prefix, std::string& error);
