#include "translator/project.h"

TResult TProject::WriteTransferTable() {
    return TResult::Success();
}
