/*
 * Writes the transfer table by handing this project to WriteTransferFile.
 */
#include "translator/project.h"
#include "translator/transfer.h"

TResult TProject::WriteTransferTable() {
    return WriteTransferFile(FOutputs, *this, FOutputPrefix);
}
