/*
 * Keeps the open reports of each thread as a stack linked through FOuter; a refusal goes to the
 * top one.
 */
#include "translator/readreport.h"

namespace {
thread_local TReadReport* gInnermost = nullptr;
}

TReadReport::TReadReport() : FOuter(gInnermost) {
    gInnermost = this;
}

TReadReport::~TReadReport() {
    gInnermost = FOuter;
}

bool RefuseRead(std::string reason) {
    if (gInnermost && gInnermost->FReason.empty()) gInnermost->FReason = std::move(reason);
    return false;
}
