#include "translator/project.h"

TResult TProject::WriteConfig() {
    return TResult::Success();
}
