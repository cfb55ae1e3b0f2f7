// A named list of a device block; a parameter is an entry of it by carrying
// the list's name. The list's comment is its description.
#pragma once

#include <string>
#include <string_view>

#include "model/onedirect.h"

class TParList : public TOneDirect {
  public:
    TParList() = default;
    ~TParList() override;

    // A new list linked behind the last one of a chain that is not empty;
    // nullptr for an empty head.
    static TParList* AppendToChain(TParList* head);
    // Unlinks and frees the list; its entries keep their list name. false
    // when it is not in the chain.
    bool Delete(TParList*& head);

    const std::string& GetListName() const { return FListName; }
    void SetListName(std::string_view name) { FListName = name; }

  private:
    std::string FListName;
};
