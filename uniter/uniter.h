// One run of the uniter over a build's prefix.
#pragma once

#include <string>

struct TUniterResult {
    bool Ok = true;
    std::string Error;  // what failed, for the one line on stderr
};

// Reads "<prefix>.conf.xml" (code page and messages from CONFIG/ below
// programFolder, which ends in a separator) and writes the build's images,
// result stream and report. Overflows and missing code images are reported
// inside the stream, not as a failure.
TUniterResult RunUniter(const std::string& programFolder, const std::string& prefix);
