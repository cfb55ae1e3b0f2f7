/*
 * Reads the build's configuration and hands it to WriteGeneral, then frees it whether or not the
 * writing succeeded.
 */
#include "uniter/uniter.h"

#include "uniter/config.h"
#include "uniter/general.h"

TUniterResult RunUniter(const std::string& programFolder, const std::string& prefix) {
    TConfigRead read = ReadConfig(programFolder, prefix);
    if (read.Config == nullptr) return {false, read.Error};
    TUniterResult result;
    result.Ok = WriteGeneral(*read.Config, prefix, result.Error);
    TConfig::Free(read.Config);
    return result;
}
