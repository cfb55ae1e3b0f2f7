/*
 * Passes the whole project to WriteUniterConfig and returns its result unchanged.
 */
#include "translator/project.h"
#include "translator/uniterconfig.h"

TResult TProject::WriteConfig() {
    return WriteUniterConfig(*this);
}
