#include "translator/project.h"

TResult TProject::WriteModemArchiveTables() {
    return TResult::Success();
}
