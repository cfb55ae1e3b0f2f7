#pragma once

#include <cstddef>
#include <string>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TAlgoBlock;
class TLibrary;

// Writes the C program of device n: creates "<prefix><CODE><n>.c" for every
// SOURCE of the device entry's interface and "<prefix><CODE><n>.h" for the
// default source, and fills them when the device type has a default source
// (the files of a type without one stay empty). Variables are placed where
// the layout of the device put them. Fails naming the file that could not
// be written.
TResult WriteDeviceSources(TRunOutputs& outputs, TAlgoBlock& device, std::size_t n,
                           TLibrary& library, const std::string& prefix);
