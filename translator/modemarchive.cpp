/*
 * Passes the project's outputs, devices and prefix on and returns the result.
 */
#include "translator/archive.h"
#include "translator/project.h"

TResult TProject::WriteModemArchiveTables() {
    return WriteModemArchiveFiles(FOutputs, FDevices, FOutputPrefix);
}
