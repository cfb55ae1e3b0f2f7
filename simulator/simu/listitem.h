#pragma once

#include <cstdint>

#include "simulator/simu/partype.h"
#include "xml/xmlparent.h"

namespace simu {

// Most decimals a FLOAT item is shown with; a DOT outside 0 .. this is
// clamped when the item is read.
constexpr int32_t kMaxDot = 20;

// One item of a watch list: which parameter of which block the simulator
// shows, under what name, unit and number of decimals.
class TListItem : public TXMLParent {
  public:
    static TListItem* Create() { return Make<TListItem>(); }
    static void Free(TListItem* item) { delete item; }
    void DefineFields() override;
    // Upper-cases TYPE and IO in place; refuses a type other than BOOL, INT,
    // FLOAT, TIME, DATE and a direction other than INPUT, OUTPUT, naming the
    // item in the read's refusal.
    bool Validate() override;

    // nullptr when absent.
    const char* GetName() const { return FName.Get(); }
    int32_t GetParId() const { return FParId; }
    int32_t GetBlockId() const { return FBlockId; }
    // nullptr when absent.
    const char* GetUnits() const { return FUnits.Get(); }
    int32_t GetDot() const { return FDot; }
    TParType GetTypeCode() const { return FTypeCode; }
    bool IsInput() const { return !FIsOutput; }
    bool IsOutput() const { return FIsOutput; }

    // "TRUE" and "1" exactly; false for nullptr.
    static bool IsTrueText(const char* text);

  private:
    TOwnedString FName;
    int32_t FParId = -1;
    int32_t FBlockId = -1;
    TOwnedString FUnits;
    int32_t FDot = 0;
    TOwnedString FType;
    TOwnedString FIO;
    TParType FTypeCode = ptFloat;
    bool FIsOutput = false;
};

}  // namespace simu
