/*
 * Appends the item, then moves it back from the end to position.
 */
#include "base/ptrlistinsert.h"

void InsertAt(TPtrList& list, void* item, TFreeProc freeItem, int32_t position) {
    if (!list.Add(item, freeItem)) return;
    int32_t last = list.GetCount() - 1;
    if (position < last) list.Move(last, position - last);
}
