/*
 * Reads a named list whose ITEM elements become TListItem objects, and refuses the list unless its
 * name is the watch list's.
 */
#include "simulator/simu/parlist.h"

#include <cstring>
#include <string>

#include "simulator/simu/algoblock.h"

namespace simu {

void TParList::DefineFields() {
    const TXMLFieldDesc fields[] = {
        FieldString("NAME", 'N', &FName),
        FieldObjectList<TListItem>("ITEM", 'T', &FItems),
    };
    RegisterFields(fields);
}

bool TParList::Validate() {
    // Presence comes first, as strcmp below must not be given a null pointer.
    if (!FName.HasValue()) return RefuseRead(this, "a list without a name");
    if (std::strcmp(FName.Get(), kWatchListName) != 0)
        return RefuseRead(this, std::string("list \"") + FName.Get() + "\" (only \"" +
                                    kWatchListName + "\" is read)");
    return true;
}

}  // namespace simu
