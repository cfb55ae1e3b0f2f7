#pragma once

#include <cstddef>

#include "translator/result.h"

class TProject;

// Writes the listing "<prefix>e<n>.txt" of device n (text mode): the device's
// network number and type, then one line for every block of the device that
// its type does not accept. Those blocks leave the tree as they are listed.
// Fails naming the file that could not be written.
TResult WriteDeviceListing(TProject& project, std::size_t n);
