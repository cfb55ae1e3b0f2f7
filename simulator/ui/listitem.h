#pragma once

#include <cstdint>

#include "xml/xmlparent.h"

// The controller network's device tables (devicetable.h).
class TDevice;
class TDeviceList;
class TDevicePar;

namespace simu {

// Value types of a watch item, in the order of the editor's parameter types.
enum TParType : int32_t {
    ptBool = 0,
    ptInt = 1,
    ptFloat = 2,
    ptTime = 3,
    ptDate = 4,
};

// Most decimals a FLOAT item is shown with; a DOT outside 0 .. this is
// clamped when the item is read.
constexpr int32_t kMaxDot = 20;

// A controller parameter bound to a watch item (the device tables of the last
// network scan own all three).
struct TListItemBinding {
    ::TDevice* Device = nullptr;
    ::TDeviceList* List = nullptr;
    ::TDevicePar* Par = nullptr;
};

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

    // The last values written to the put-to parameter of a controller.
    uint8_t LastBool = 0;
    int32_t LastInt = 0;
    float LastFloat = 0;

    void GetBindings(TListItemBinding* takeFrom, TListItemBinding* putTo) const {
        if (takeFrom) *takeFrom = FTakeFrom;
        if (putTo) *putTo = FPutTo;
    }
    void SetTakeFrom(const TListItemBinding& binding) { FTakeFrom = binding; }
    void SetPutTo(const TListItemBinding& binding) { FPutTo = binding; }
    // Two empty bindings clear both.
    void SetBindings(const TListItemBinding& takeFrom, const TListItemBinding& putTo) {
        FTakeFrom = takeFrom;
        FPutTo = putTo;
    }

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
    TListItemBinding FTakeFrom;
    TListItemBinding FPutTo;
};

}  // namespace simu
