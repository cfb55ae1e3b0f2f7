#pragma once

#include <cstdint>

#include "base/deviceconfig.h"
#include "translator/result.h"

class TAlgoBlock;
class TProject;

// The device record of a device block whose entry has a memory map;
// nullptr otherwise. A device whose program was not generated needs no
// memory.
TDevice* MakeDeviceConfig(const TAlgoBlock& device);

// Writes "<prefix>.conf.xml" (text mode) with every device of the project
// that has a memory map, under the encoding the export declared. Fails
// naming the file when it cannot be written; an existing file is then left
// as it was.
TResult WriteUniterConfig(const TProject& project);
