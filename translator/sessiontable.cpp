#include "translator/archive.h"
#include "translator/project.h"

TResult TProject::WriteSessionTable() {
    return WriteSessionFile(*FRoot, FDevices, FOutputPrefix);
}
