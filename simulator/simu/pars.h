#pragma once

#include <cstdint>
#include <string>

#include "simulator/simu/algoblock.h"
#include "simulator/simu/clocktext.h"
#include "xml/xmlparent.h"

namespace simu {

class TListItem;

// A block parameter: its identity and its value as text.
class TPars : public TXMLParent {
  public:
    static TPars* Create() { return Make<TPars>(); }
    static void Free(TPars* par) { delete par; }
    void DefineFields() override;

    int32_t GetId() const { return FID; }
    // nullptr when the parameter has no value.
    const char* GetValue() const { return FValue.Get(); }
    // nullptr leaves the value as it is.
    void SetValue(const char* text) { AssignString(text, &FValue); }

    // Rewrites the value for display by the item's type: BOOL "FALSE"/"TRUE"
    // become "0"/"1", FLOAT is printed with the item's decimals (a comma read
    // as a point), TIME becomes hh:mm and DATE dd/mm. Formatting a formatted
    // value gives it again. Nothing without a value.
    void FormatValue(const TListItem& item);

  private:
    int32_t FID = kNoIdentity;
    TOwnedString FValue;
};

}  // namespace simu
