#include "model/blockprop.h"

#include "model/algoblock.h"

TBlockProp::TBlockProp(TAlgoBlock* holder, TPars* parameter) : FParameter(parameter) {
    SetOwner(holder);
}

TBlockProp::TBlockProp(TAlgoBlock* holder, TBlockProp* property) : FProperty(property) {
    SetOwner(holder);
}

void TBlockProp::SetParameterRef(TPars* parameter) {
    FParameter = parameter;
    FProperty = nullptr;
}

void TBlockProp::SetPropertyRef(TBlockProp* property) {
    FProperty = property;
    FParameter = nullptr;
}

TPars* TBlockProp::ResolveParameter(bool follow) const {
    if (FParameter) return FParameter;
    if (!follow) return nullptr;
    // Each step goes one block down the tree, so the chain ends; the count
    // only guards against a cycle that a broken file could build.
    int32_t steps = 0;
    for (const TBlockProp* at = FProperty; at && steps < 100000; at = at->FProperty, ++steps)
        if (at->FParameter) return at->FParameter;
    return nullptr;
}
