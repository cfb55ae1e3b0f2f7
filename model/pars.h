// A parameter: one pin of a block, an input or output with a typed value,
// possibly an entry of a device list, a member of extra lists, an element
// of a parameter array, and an end of numbered links.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/parparent.h"
#include "xml/ptrlist.h"

class TExtraList;
class TFuncPar;
class TLine;
class TLink;

// The entries gathered for one list of a device: the name each parameter
// has in it, and the parameter.
using TNamedPars = std::vector<std::pair<std::string, class TPars*>>;

class TPars : public TParParent {
  public:
    // From a library declaration or none. An element of an array declaration
    // is named after it with "[elementIndex + 1]". extraListCount membership
    // slots are made, all clear.
    TPars(const TFuncPar* declaration, int32_t elementIndex, int32_t extraListCount);
    // Takes every partner end of its links away from the partner's parameter
    // first, so that no other parameter keeps a link to a freed one; frees
    // its line, and the lines that started here are left without a source.
    ~TPars() override;

    // A new parameter linked behind the last one of a chain that is not
    // empty; nullptr for an empty head. The block sets owner and PID.
    static TPars* AppendToChain(TPars* head, const TFuncPar* declaration, int32_t elementIndex,
                                int32_t extraListCount);
    // Unlinks this parameter from the chain and frees it; false (nothing
    // done) when it is not in the chain.
    bool DeleteFromChain(TPars*& head);

    bool IsVisibleAs(TIODirection direction) const {
        return GetVisible() && GetIOType() == direction;
    }
    bool IsConstInput() const { return FConst && GetIOType() == ioInput; }
    // An input fed from its device list: no signal source, not constant,
    // and on a list.
    bool IsListFedInput(bool hasSource) const;
    // Whether the exports may take the parameter as supplied.
    bool IsSupplied(const TPars* source, bool mustSupply) const;

    bool GetArrayEl() const { return FArrayEl; }
    void SetArrayEl(bool arrayEl) { FArrayEl = arrayEl; }
    const std::string& GetListName() const { return FListName; }
    // Sets the edited list name as well.
    void SetListName(std::string_view name) {
        FListName = name;
        FEditedListName = name;
    }
    const std::string& GetEditedListName() const { return FEditedListName; }
    void SetEditedListName(std::string_view name) { FEditedListName = name; }
    // The edited list name becomes newName when it is oldName.
    void RenameEditedListName(std::string_view oldName, std::string_view newName);
    // apply: the list name takes the edited one; else the other way round.
    void SyncEditedListName(bool apply);
    const std::string& GetParName() const { return FParName; }
    void SetParName(std::string_view name) { FParName = name; }
    int32_t GetDot() const { return FDot; }
    void SetDot(int32_t dot) { FDot = dot; }
    bool GetConst() const { return FConst; }
    void SetConst(bool isConst) { FConst = isConst; }
    bool GetNonVolatile() const { return FNonVolatile; }
    void SetNonVolatile(bool nonVolatile) { FNonVolatile = nonVolatile; }
    int32_t GetConBlockID() const { return FConBlockID; }
    void SetConBlockID(int32_t id) { FConBlockID = id; }
    int32_t GetConParID() const { return FConParID; }
    void SetConParID(int32_t id) { FConParID = id; }
    int32_t GetListItemID() const { return FListItemID; }
    void SetListItemID(int32_t id) { FListItemID = id; }
    const std::string& GetBlockName() const { return FBlockName; }
    void SetBlockName(std::string_view name) { FBlockName = name; }
    const std::string& GetAlias() const { return FAlias; }
    void SetAlias(std::string_view alias) { FAlias = alias; }
    // The name a pin shows: the alias, or the parameter name without one.
    const std::string& GetLabel() const { return FAlias.empty() ? GetParameterName() : FAlias; }

    // Membership in the block's extra lists, by position in their chain.
    // Positions outside the slots read as clear and empty and store nothing.
    int32_t GetExtraListCount() const { return static_cast<int32_t>(FExtraListIncs.size()); }
    bool GetExtraListInc(int32_t position) const;
    void SetExtraListInc(int32_t position, bool member);
    std::string GetExtraListName(int32_t position) const;
    void SetExtraListName(int32_t position, std::string_view name);
    // The membership in the first extra list called listName, and the
    // parameter's name there (its own in a renaming list, else ParName);
    // false when no extra list has that name.
    bool IsInExtraList(std::string_view listName, const TExtraList* extraLists,
                       std::string* name) const;
    bool IsInAnyExtraList() const;
    // The comments of the extra lists it belongs to, in list order, joined
    // by ", ".
    std::string GetExtraListsText(const TExtraList* extraLists) const;
    // Adds the parameter to the gathered lists of its device: lists[i] is
    // the list called names[i] (the device lists, then the extra lists).
    void AddToDeviceLists(std::vector<TNamedPars>& lists, const std::vector<std::string>& names,
                          const TExtraList* extraLists);

    // The display text of the value: translated TRUE or FALSE, the decimal
    // number, 7 significant digits, "hh:mm", "dd.mm" or the string.
    std::string GetValueText() const;
    // Makes a TIME or DATE value valid for an export and keeps the result.
    int32_t NormaliseValue();

    // The connection line that ends here (owned); nullptr when unconnected.
    TLine* GetLine() const { return FLine; }
    // Takes the line over and makes this parameter its holder; the caller
    // frees a line it replaces.
    void SetLine(TLine* line);
    void FreeLine();
    // An OUTPUT without a line takes a copy of other's line and its stored
    // source ids; the copy starts here until the source is relinked. false
    // (nothing done) otherwise.
    bool TakeLineFrom(const TPars& other);
    // The stored line from a block that did not load, as its file held it;
    // written back (with the stored source ids) while no line is set here.
    const std::string& GetKeptLine() const { return FKeptLine; }
    void SetKeptLine(std::string record) { FKeptLine = std::move(record); }
    // The lines whose source this parameter is, wherever they end.
    const std::vector<TLine*>& GetSourcedLines() const { return FSourcedLines; }

    // The ends of links held by this parameter (owned).
    TPtrList& GetLinks() { return FLinks; }
    const TPtrList& GetLinks() const { return FLinks; }
    // Takes the end over and makes this parameter its owner.
    void AddLink(TLink* link);
    // Frees every end held here, each partner end on another parameter
    // first, so that no link is left half.
    void DetachLinks();
    void ClearLinkMarks();
    // nullptr when no end has the identity.
    TLink* FindLinkByID(int32_t id) const;
    bool IsLinkIDFree(int32_t id) const { return !FindLinkByID(id); }

  private:
    friend struct TParsLineIndex;
    bool FArrayEl = false;
    std::string FListName;
    std::string FParName;
    int32_t FDot = 0;
    bool FConst = false;
    std::vector<bool> FExtraListIncs;
    std::vector<std::string> FExtraListNames;
    bool FNonVolatile = false;
    int32_t FConBlockID = -3;
    int32_t FConParID = -3;
    int32_t FListItemID = -1;
    TLine* FLine = nullptr;
    std::string FKeptLine;
    std::vector<TLine*> FSourcedLines;
    TPtrList FLinks;
    std::string FBlockName;
    std::string FEditedListName;
    std::string FAlias;
};

// PARAMETER = name{ direction, visibility, type, comment } of a block's
// description; nothing for an array element, which its array describes.
void WriteParameterDescription(const TPars& par, std::ostream& out);

// The number of visible parameters of a direction in a chain.
int32_t CountVisiblePars(const TPars* head, TIODirection direction);
// The first visible parameter of the direction at or after start; nullptr
// when none.
TPars* FindVisiblePar(TPars* start, TIODirection direction);
