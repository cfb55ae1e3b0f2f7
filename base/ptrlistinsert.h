#pragma once

#include <cstdint>

#include "xml/ptrlist.h"

// Adds item (owned when freeItem is set) so that it ends at position and the
// items from that position on follow it. A position at or beyond the count
// leaves it last; a negative one puts it first. A nullptr item is ignored.
void InsertAt(TPtrList& list, void* item, TFreeProc freeItem, int32_t position);
