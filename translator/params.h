#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "translator/objectlist.h"
#include "translator/partype.h"
#include "xml/textutils.h"

class TAlgoBlock;
class TLibraryPar;

// One parameter of a block, as the export gives it and as the passes bind,
// classify and place it.
class TPars : public TListedObject {
  public:
    static TPars* Create() { return Make<TPars>(); }
    void DefineFields() override;
    // Leaves the source and target lists of the parameters it is linked with.
    ~TPars() override;

    // The export's fields.
    int32_t GetID() const { return FID; }
    const char* GetName() const { return FName.Get(); }
    std::string_view Name() const { return FName.View(); }
    bool IsConst() const { return FConst; }
    // The VALUE text as it stands after parsing (see ParseValue); nullptr
    // when absent.
    const char* GetValueText() const { return FValue.Get(); }
    int32_t GetConnectPar() const { return FConnectPar; }
    int32_t GetConnectBlock() const { return FConnectBlock; }
    bool IsClock() const { return FClock; }

    // The block that holds the parameter.
    TAlgoBlock* GetBlock() const;

    // Takes direction, type, TAKE and RET, the first class of an output
    // (R for RETAIN, else L for CLOCK, else O), and parses the value.
    void BindDeclaration(const TLibraryPar& declaration);
    TIODirection Direction() const { return FDirection; }
    bool IsInput() const { return FDirection == TIODirection::INPUT; }
    bool IsOutput() const { return FDirection == TIODirection::OUTPUT; }
    TLibParType Type() const { return FType; }
    bool IsTake() const { return FTake; }
    bool IsRet() const { return FRet; }

    // Parses VALUE by the type: BOOL "TRUE"/"1"/"FALSE"/"0" in any case,
    // INT a leading decimal number, FLOAT with "," or ".", TIME and DATE
    // hexadecimal (the BCD digits keep their value), STRING the text; PWM
    // never has a value. The text is left upper-cased (BOOL) or with "."
    // (FLOAT), as the generated code writes it.
    void ParseValue();
    bool HasValue() const { return FHasValue; }
    // The 32-bit value word (a FLOAT as its IEEE bits); 0 without value.
    int32_t GetValueWord() const { return FValueWord; }
    float GetFloatValue() const;

    // The memory class; nothing when the parameter has no variable class.
    std::optional<TMemoryClass> Class() const { return FClass; }
    bool HasClass() const { return FClass.has_value(); }
    void SetClass(TMemoryClass cls) { FClass = cls; }
    // Index within the array of its class and type; -1 when not placed.
    int32_t GetIndex() const { return FIndex; }
    // The address this parameter's own variable got; nothing when not placed.
    std::optional<int32_t> GetOwnAddress() const { return FAddress; }
    void Place(int32_t index, int32_t address) {
        FIndex = index;
        FAddress = address;
    }
    void SetAddress(int32_t address) { FAddress = address; }
    // The address to show for the parameter: its own, else (without class,
    // when linked) its first source's. Nothing means there is no variable
    // to point at: writers leave such a parameter out.
    std::optional<int32_t> Address() const;

    // Channel number given by a terminal; nothing when on no terminal.
    std::optional<int32_t> GetIOIndex() const { return FIOIndex; }
    void SetIOIndex(int32_t index) { FIOIndex = index; }

    // Position of the parameter's entry in the last ordinary list numbered;
    // -1 when shown in none.
    int32_t GetListPosition() const { return FListPosition; }
    void SetListPosition(int32_t position) { FListPosition = position; }
    bool IsOnSessionList() const { return FOnSessionList; }
    void SetOnSessionList(bool on) { FOnSessionList = on; }
    bool HasRecord() const { return FHasRecord; }
    void SetHasRecord(bool has) { FHasRecord = has; }
    // Set until something reads the output (a link or a list).
    bool IsUnusedOutput() const { return FUnusedOutput; }
    void MarkOutputUsed() { FUnusedOutput = false; }

    // The parameters this one is linked from (the first one counts) and
    // the ones linked from it.
    const std::vector<TPars*>& Sources() const { return FSources; }
    const std::vector<TPars*>& Targets() const { return FTargets; }
    TPars* FirstSource() const { return FSources.empty() ? nullptr : FSources.front(); }
    // Links this parameter from source and marks the source's output used.
    void LinkFrom(TPars* source);
    // Forgets every link without touching the other ends; for tearing down
    // whole trees, where the other ends go too.
    void DropLinks();

    // The C expression of the variable: NAME(io) on a channel, else the
    // array element of its class (INTARRO[3]). Writes nothing and gives
    // false when the parameter has no placed variable.
    bool WriteReference(std::ostream& out) const;

  private:
    int32_t FID = -1;
    TOwnedString FName;
    bool FConst = false;
    TOwnedString FValue;
    int32_t FConnectPar = -1;
    int32_t FConnectBlock = -1;
    bool FClock = false;

    TIODirection FDirection = TIODirection::INPUT;
    TLibParType FType = TLibParType::FLOAT;
    bool FTake = false;
    bool FRet = false;
    bool FHasValue = false;
    int32_t FValueWord = 0;
    std::optional<TMemoryClass> FClass;
    int32_t FIndex = -1;
    std::optional<int32_t> FAddress;
    std::optional<int32_t> FIOIndex;
    int32_t FListPosition = -1;
    bool FOnSessionList = false;
    bool FHasRecord = false;
    bool FUnusedOutput = true;
    std::vector<TPars*> FSources;
    std::vector<TPars*> FTargets;
};
