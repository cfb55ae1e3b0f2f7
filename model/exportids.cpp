/*
 * Gives out gapless numbers, since FLast advances only on a real insertion.
 */
#include "model/exportids.h"

uint32_t TExportIds::IdOf(const void* object) {
    auto [at, added] = FIds.try_emplace(object, FLast + 1);
    if (added) ++FLast;
    return at->second;
}
