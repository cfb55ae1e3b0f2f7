// One parameter or array declared by a block library item, the template
// from which a block's parameters are made.
#pragma once

#include <cstdint>
#include <string>

#include "model/partype.h"

class TMembuf;

class TFuncPar {
  public:
    // The defaults of a declaration: visible, INPUT, BOOL, value 0.
    TFuncPar(std::string name, bool isArray) : FParName(std::move(name)), FIsArray(isArray) {}
    TFuncPar(const TFuncPar&) = delete;
    TFuncPar& operator=(const TFuncPar&) = delete;

    // A declaration read from the body of its PARAMETER or ARRAY block,
    // linked behind the last one of the chain (its head when the chain is
    // empty). The declaration stays as far as it was read even when the
    // block fails; the reader goes on from where it stopped.
    static TFuncPar* Append(TFuncPar*& head, TMembuf& buf, std::string name, bool isArray);
    // The block's records up to its "}", then the value; false on a syntax
    // error or a VALUE that does not suit the type (Value stays 0 then).
    bool ReadBlock(TMembuf& buf);
    // Value from ValueText by the type; an empty text gives the type's
    // default (00:00, 01.01). false (Value 0) for a text that does not suit.
    bool ParseValue();

    const std::string& GetParName() const { return FParName; }
    const std::string& GetComment() const { return FComment; }
    void SetComment(std::string comment) { FComment = std::move(comment); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    bool GetNonVolatile() const { return FNonVolatile; }
    void SetNonVolatile(bool nonVolatile) { FNonVolatile = nonVolatile; }
    TFuncPar* GetNext() const { return FNext; }
    void SetNext(TFuncPar* next) { FNext = next; }
    const std::string& GetValueText() const { return FValueText; }
    void SetValueText(std::string text) { FValueText = std::move(text); }
    int32_t GetValue() const { return FValue; }
    void SetValue(int32_t value) { FValue = value; }
    const std::string& GetUnits() const { return FUnits; }
    void SetUnits(std::string units) { FUnits = std::move(units); }
    TIODirection GetIOType() const { return FIOType; }
    void SetIOType(TIODirection ioType) { FIOType = ioType; }
    TParType GetType() const { return FType; }
    void SetType(TParType type) { FType = type; }
    bool GetIsArray() const { return FIsArray; }
    int32_t GetDimMin() const { return FDimMin; }
    void SetDimMin(int32_t dim) { FDimMin = dim; }
    int32_t GetDimMax() const { return FDimMax; }
    void SetDimMax(int32_t dim) { FDimMax = dim; }
    int32_t GetDim() const { return FDim; }
    void SetDim(int32_t dim) { FDim = dim; }

    // Frees the chain from head on.
    static void FreeChain(TFuncPar* head);

  private:
    std::string FParName;
    std::string FComment;
    bool FVisible = true;
    bool FNonVolatile = false;
    TFuncPar* FNext = nullptr;
    std::string FValueText;
    int32_t FValue = 0;
    std::string FUnits;
    TIODirection FIOType = ioInput;
    TParType FType = ptBool;
    bool FIsArray;
    int32_t FDimMin = 0;
    int32_t FDimMax = 0;
    int32_t FDim = 0;
};

// Pins of a direction: every visible declaration counts its Dim when it is
// an array and 1 otherwise.
int32_t CountFuncParPins(const TFuncPar* first, TIODirection direction);
