/*
 * Creates, links and frees the parameter lists of a chain; each destroyed list notifies the model
 * host.
 */
#include "model/parlist.h"

#include "model/modelhost.h"

TParList::~TParList() {
    ModelHost().ListsChanged();
}

TParList* TParList::AppendToChain(TParList* head) {
    if (!head) return nullptr;
    auto* list = new TParList;
    ChainAppendTo(list, head);
    return list;
}

bool TParList::Delete(TParList*& head) {
    return ChainRemove(this, head);
}
