// A further list that a block library item declares: the project's watch,
// web panel, alarm and similar lists, which parameters join by type.
#pragma once

#include <cstdint>
#include <string>

#include "model/onedirect.h"
#include "model/partype.h"

class TMembuf;

class TExtraList : public TOneDirect {
  public:
    explicit TExtraList(std::string listName = std::string()) : FListName(std::move(listName)) {}
    ~TExtraList() override;

    // A new list named name linked behind the last one of the chain (its
    // head when the chain is empty).
    static TExtraList* Append(TExtraList*& head, std::string name);
    // The EXTRALIST block's records up to its "}"; false on a syntax error
    // or an unknown type word.
    bool ReadBlock(TMembuf& buf);

    const std::string& GetListName() const { return FListName; }
    void SetListName(std::string name) { FListName = std::move(name); }
    // Whether parameters of type may join; false outside the six types.
    bool AcceptsType(int32_t type) const {
        return type >= 0 && type < kParTypeCount && FTypes[type];
    }
    void SetAcceptsType(int32_t type, bool accepts) {
        if (type >= 0 && type < kParTypeCount) FTypes[type] = accepts;
    }
    // Copies the six accepted-type flags, in type order.
    void GetTypeFlags(bool* flags) const {
        for (int32_t type = 0; type < kParTypeCount; ++type) flags[type] = FTypes[type];
    }
    // Members carry a name of their own in the list.
    bool GetRename() const { return FRename; }
    void SetRename(bool rename) { FRename = rename; }
    // Length limit of such a name; 0 for none.
    int32_t GetNameLength() const { return FNameLength; }
    void SetNameLength(int32_t length) { FNameLength = length; }
    const std::string& GetParNameLoaded() const { return FParNameLoaded; }
    void SetParNameLoaded(std::string name) { FParNameLoaded = std::move(name); }

  private:
    std::string FListName;
    bool FTypes[kParTypeCount] = {};
    bool FRename = false;
    int32_t FNameLength = 0;
    std::string FParNameLoaded;
};
