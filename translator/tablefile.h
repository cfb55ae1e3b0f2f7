#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TAlgoBlock;

// Builds a binary table in memory with write and only then adds path to the
// run's outputs with what was built, so a table that cannot be completed
// leaves no file behind. Fails with write's failure, or naming path when
// the file cannot be created or written.
TResult WriteTableFile(TRunOutputs& outputs, const std::string& path,
                       const std::function<TResult(std::ostream&)>& write);

// The most records a count byte and a count word hold.
constexpr std::size_t kMostInByte = 255;
constexpr std::size_t kMostInWord = 65535;

// Fails when count records do not fit a count field that holds at most
// limit: the firmware would read the wrapped count and lose the rest.
// what names the table and its owner for the message.
TResult CheckCount(std::size_t count, std::size_t limit, std::string_view what);

// How a device is named in messages: its network number and NAME.
std::string DeviceTitle(const TAlgoBlock& device);

// The per-device file name prefix + stem + n + extension.
std::string DeviceFile(const std::string& prefix, std::string_view stem, std::size_t n,
                       std::string_view extension);
