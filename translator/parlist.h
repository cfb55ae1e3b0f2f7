#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "translator/objectlist.h"
#include "xml/textutils.h"

class TAlgoBlock;
class TPars;
class TParList;

// One entry of a device list: a parameter shown under a name.
class TListItem : public TListedObject {
  public:
    static TListItem* Create() { return Make<TListItem>(); }
    void DefineFields() override;

    const char* GetName() const { return FName.Get(); }
    int32_t GetParID() const { return FParID; }
    int32_t GetBlockID() const { return FBlockID; }
    const char* GetUnits() const { return FUnits.Get(); }
    int32_t GetDot() const { return FDot; }

    TParList* GetList() const;
    // The parameter shown; nullptr until resolved (unresolved entries are
    // dropped, so every entry left in a list has one).
    TPars* GetPar() const { return FPar; }
    void Bind(TPars* par) { FPar = par; }
    // The parameter lies in another device than the list.
    bool IsRemote() const { return FRemote; }
    void SetRemote(bool remote) { FRemote = remote; }

    // The cell that holds a copy of a remote parameter; nothing when none.
    std::optional<int32_t> GetCellAddress() const { return FCellAddress; }
    void PlaceCell(int32_t address) { FCellAddress = address; }
    // The cell address, else the parameter's address; nothing when neither
    // exists, and writers then leave the entry out.
    std::optional<int32_t> Address() const;

    // Record number in the device's parameter table; -1 when it has none.
    int32_t GetRecord() const { return FRecord; }
    void SetRecord(int32_t record) { FRecord = record; }

  private:
    TOwnedString FName;
    int32_t FParID = -1;
    int32_t FBlockID = -1;
    TOwnedString FUnits;
    int32_t FDot = 0;

    TPars* FPar = nullptr;
    bool FRemote = false;
    std::optional<int32_t> FCellAddress;
    int32_t FRecord = -1;
};

// A named list of a block.
class TParList : public TListedObject {
  public:
    static TParList* Create() { return Make<TParList>(); }
    void DefineFields() override;
    bool Validate() override;

    const char* GetName() const { return FName.Get(); }
    std::string_view Name() const { return FName.View(); }
    TObjectList<TListItem>& Items() { return FItems; }
    const TObjectList<TListItem>& Items() const { return FItems; }
    TAlgoBlock* GetBlock() const;

  private:
    TOwnedString FName;
    TObjectList<TListItem> FItems;
};
