#include "translator/project.h"

TResult TProject::WriteDeviceFiles() {
    return TResult::Success();
}
