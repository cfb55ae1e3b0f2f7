#pragma once

#include <cstddef>

#include "translator/result.h"

class TProject;

// Writes the listing "<prefix>e<n>.txt" of device n (text mode): the device's
// network number and type, then one line for every block of the device that
// its type refused (TProject::RefuseUnportableBlocks, which ran before).
// Fails naming the file that could not be written.
TResult WriteDeviceListing(const TProject& project, std::size_t n);
