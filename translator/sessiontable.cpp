#include "translator/project.h"

TResult TProject::WriteSessionTable() {
    return TResult::Success();
}
