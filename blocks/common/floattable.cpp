/*
 * Keeps float tables in low memory behind a one-byte count, with pointers convertible to 32-bit
 * slots.
 */
#include "blocks/common/floattable.h"

#include "blocks/common/lowmemory.h"

TFloatTable TFloatTable::FromSlot(std::uint32_t slot) {
    return TFloatTable(LowFromSlot(slot));
}

TFloatTable TFloatTable::Create(int count) {
    if (count < 0 || count > kMaxCount) return TFloatTable();
    // The count byte comes first, so 3 floats take 13 bytes.
    void* data = LowAlloc(1 + 4 * static_cast<std::size_t>(count));
    if (!data) return TFloatTable();
    TFloatTable table(data);
    table.FData[0] = static_cast<unsigned char>(count);
    return table;
}

void TFloatTable::Free() {
    LowFree(FData);
    // Only this object forgets the memory; copies keep the old pointer.
    FData = nullptr;
}

std::uint32_t TFloatTable::Slot() const {
    return LowToSlot(FData);
}
