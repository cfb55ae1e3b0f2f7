/*
 * Ties the members of a transaction and of the configuration to their XML names, so that the
 * inherited XML code can read and write them through the registered field descriptions.
 */
#include "simulator/netlink/simuconfig.h"

namespace simu {

void TTransaction::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldBool("PUT", 'U', &FPut),
        FieldString("WATCHLIST", 'W', &FWatchList),
        FieldString("WATCHVAR", 'A', &FWatchVar),
        FieldInt("DEVICE", 'D', &FDevice),
        FieldString("LIST", 'L', &FList),
        FieldString("PARAMETER", 'P', &FParameter),
    };
    RegisterFields(rows);
}

void TSimuConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TTransaction>("TRANSACTION", 'T', &FTransactions),
    };
    RegisterFields(rows);
}

}  // namespace simu
