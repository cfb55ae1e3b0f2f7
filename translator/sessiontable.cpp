/*
 * Writes the session table through WriteSessionFile, using this run's devices and outputs.
 */
#include "translator/archive.h"
#include "translator/project.h"

TResult TProject::WriteSessionTable() {
    return WriteSessionFile(FOutputs, *FRoot, FDevices, FOutputPrefix);
}
