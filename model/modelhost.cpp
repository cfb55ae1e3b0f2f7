/*
 * Keeps two process-wide pointers, neither owned: the host, never null because a silent default
 * stands in, and the project description, which may be null.
 */
#include "model/modelhost.h"

namespace {

TModelHost SilentHost;
TModelHost* Current = &SilentHost;
const TLibFunction* Description = nullptr;

}  // namespace

TModelHost& ModelHost() {
    return *Current;
}

void SetModelHost(TModelHost* host) {
    Current = host ? host : &SilentHost;
}

const TLibFunction* ProjectDescription() {
    return Description;
}

void SetProjectDescription(const TLibFunction* description) {
    Description = description;
}
