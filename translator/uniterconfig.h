#pragma once

#include <cstdint>

#include "base/deviceconfig.h"
#include "translator/result.h"

class TAlgoBlock;
class TProject;

// The device record of a device block. One whose entry has no memory map
// (or that has no entry) is marked as getting no image and carries the
// device's name instead, for the line that tells the user so. A device
// whose program was not generated needs no memory.
TDevice* MakeDeviceConfig(const TAlgoBlock& device);

// Writes "<prefix>.conf.xml" (text mode) with every device of the project
// in device-list order, so that each device's element stands at the number
// of its files, under the encoding the export declared. Fails naming the
// file when it cannot be written; an existing file is then left as it was.
TResult WriteUniterConfig(const TProject& project);
