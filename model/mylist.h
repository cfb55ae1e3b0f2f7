// A parameter array: the element parameters a library array expands to.
// The elements live in the block's parameter chain; the array refers to
// them and carries the array's own properties, the template of new ones.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/parparent.h"

class TPars;

class TMyList : public TParParent {
  public:
    // From a library array declaration (its dimension limits too) or none.
    explicit TMyList(const TFuncPar* declaration = nullptr);
    // Frees placeholders still waiting for their parameter; the elements
    // themselves belong to the block.
    ~TMyList() override;

    // A new array linked behind the last one of a chain that is not empty;
    // nullptr for an empty head.
    static TMyList* AppendToChain(TMyList* head, const TFuncPar* declaration);
    // Unlinks and frees the array (its elements stay in the block); false
    // when it is not in the chain.
    bool DeleteFromChain(TMyList*& head);

    const std::vector<TPars*>& GetParams() const { return FParams; }
    // Appends the element and marks it as one.
    void AddItem(TPars* par);
    // Takes the element out, closing the gap; false when absent.
    bool RemoveItem(TPars* par);
    // -1 when absent.
    int32_t IndexOf(const TPars* par) const;
    // The name followed by "[n]" for the smallest n from 1 that no element
    // has, so gaps are filled first.
    std::string NextElementName() const;
    int32_t GetDimMin() const { return FDimMin; }
    void SetDimMin(int32_t dim) { FDimMin = dim; }
    int32_t GetDimMax() const { return FDimMax; }
    void SetDimMax(int32_t dim) { FDimMax = dim; }

    // An element read from a block file, standing for the parameter whose
    // PID it keeps until the elements are resolved.
    TPars* AddPlaceholder(int32_t pid);

    // ARRAY = name{ direction, visibility, comment, dimensions, type }.
    void WriteDescription(std::ostream& out) const;

  private:
    friend void ResolveArrayElements(TPars* pars, TMyList* arrays);
    std::vector<TPars*> FParams;
    std::vector<TPars*> FPlaceholders;
    int32_t FDimMin = 0;
    int32_t FDimMax = 0;
};

// Puts the block's parameters in place of the placeholders that name their
// PID: each parameter, in chain order, takes the first placeholder (arrays
// in chain order, elements in order) that waits for it. A placeholder that
// no parameter answers is dropped from its array and freed.
void ResolveArrayElements(TPars* pars, TMyList* arrays);
