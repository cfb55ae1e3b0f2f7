#pragma once

#include <cstdint>

#include "xml/xmlparent.h"

namespace simu {

// The binding configuration file ".simc": one transaction per binding,
// naming the watch item and the controller parameter by names and number
// only, so that it can be bound again after a later scan.

class TTransaction : public TXMLParent {
  public:
    static TTransaction* Create() { return Make<TTransaction>(); }
    static void Free(TTransaction* transaction) { delete transaction; }
    void DefineFields() override;

    bool FPut = false;  // false: take from the parameter; true: put to it
    TOwnedString FWatchList;
    TOwnedString FWatchVar;
    std::int32_t FDevice = 0;
    TOwnedString FList;
    TOwnedString FParameter;
};

class TSimuConfig : public TXMLParent {
  public:
    static TSimuConfig* Create() { return Make<TSimuConfig>(); }
    static void Free(TSimuConfig* config) { delete config; }
    void DefineFields() override;

    // Appends a transaction the configuration then owns.
    void Add(TTransaction* transaction) { AddObject(FTransactions, transaction); }
    std::int32_t GetCount() const { return FTransactions.GetCount(); }
    TTransaction* Get(std::int32_t index) const {
        return ObjectAt<TTransaction>(FTransactions, index);
    }

  private:
    TPtrList FTransactions;
};

}  // namespace simu
