#include "model/link.h"

namespace {

// Identities were object addresses once; a counter keeps them unique among
// the ends of a session and fits the 32 bits the block file stores. The
// diagram still makes them unique against identities read from files.
uint32_t NextLinkIdentity() {
    static uint32_t last = 0;
    if (++last == 0) ++last;
    return last;
}

}  // namespace

TLink::TLink() : FID(static_cast<int32_t>(NextLinkIdentity())) {}

void TLink::Attach(TPars* owner, TLink* partner) {
    if (owner) FOwner = owner;
    if (partner) FPartner = partner;
}
