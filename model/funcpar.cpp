/*
 * Builds a chain of parameter declarations from description text and counts the pins they give a
 * block. Append links a new declaration and has ReadBlock collect its records, after which
 * ParseValue turns the value text into a number. The chain is singly linked through FNext and is
 * freed as a whole by FreeChain.
 */
#include "model/funcpar.h"

#include <algorithm>

#include "model/lexer.h"
#include "model/valuetext.h"

TFuncPar* TFuncPar::Append(TFuncPar*& head, TMembuf& buf, std::string name, bool isArray) {
    auto* par = new TFuncPar(std::move(name), isArray);
    if (!head) {
        head = par;
    } else {
        TFuncPar* last = head;
        while (last->FNext) last = last->FNext;
        // Linking at the tail keeps the declarations in the order they were read. It happens
        // before ReadBlock, so a declaration whose block fails is still freed with the chain.
        last->FNext = par;
    }
    par->ReadBlock(buf);
    return par;
}

void TFuncPar::FreeChain(TFuncPar* head) {
    while (head) {
        // The link must be saved first, since the delete destroys it.
        TFuncPar* next = head->FNext;
        delete head;
        head = next;
    }
}

bool TFuncPar::ReadBlock(TMembuf& buf) {
    const std::string comment = Keyword("COMMENT"), io = Keyword("IO"),
                      visible = Keyword("VISIBLE"), dim = Keyword("DIM"),
                      dimMin = Keyword("DIM", "MIN"), dimMax = Keyword("DIM", "MAX"),
                      type = Keyword("TYPE"), value = Keyword("VALUE"), units = Keyword("UNITS");
    // Records may come in any order and a repeated one replaces the earlier value. VALUE is
    // therefore kept as text until the block ends, because TYPE may follow it.
    bool read = ReadBlockRecords(buf, [&](const std::string& key) {
        if (key == comment) return ReadTextValue(buf, FComment);
        if (key == visible) return ReadFlagValue(buf, FVisible);
        if (key == dim) return ReadCountValue(buf, FDim);
        if (key == dimMin) return ReadCountValue(buf, FDimMin);
        if (key == dimMax) return ReadCountValue(buf, FDimMax);
        if (key == value) return ReadTextValue(buf, FValueText);
        if (key == units) return ReadTextValue(buf, FUnits);
        if (key == "NONVOLATILE") return ReadFlagValue(buf, FNonVolatile);
        if (key == io) {
            bool output;
            if (!ReadEitherValue(buf, "INPUT", "OUTPUT", output)) return false;
            FIOType = output ? ioOutput : ioInput;
            return true;
        }
        if (key == type) {
            std::string word;
            if (!ReadWordValue(buf, word)) return false;
            int32_t parsed = ParseTypeName(word);
            // A negative result marks an unknown type name and must not reach the cast.
            if (parsed < 0) return false;
            FType = static_cast<TParType>(parsed);
            return true;
        }
        return SkipUnknownValue(buf);
    });
    return read && ParseValue();
}

bool TFuncPar::ParseValue() {
    FValue = 0;
    if (FValueText.empty()) {
        if (FType == ptTime) return ParseTimeOrDate("00:00", ':', FValue);
        if (FType == ptDate) return ParseTimeOrDate("01.01", '.', FValue);
        return true;
    }
    return ParseValueText(FType, FValueText, FValue);
}

int32_t CountFuncParPins(const TFuncPar* first, TIODirection direction) {
    // Counts come from files; the sum saturates rather than wraps.
    int64_t pins = 0;
    // A visible single input, a visible input array with Dim 8 and a hidden input give 1 + 8 = 9
    // input pins.
    for (const TFuncPar* par = first; par; par = par->GetNext())
        if (par->GetVisible() && par->GetIOType() == direction)
            pins = std::min<int64_t>(pins + (par->GetIsArray() ? par->GetDim() : 1), INT32_MAX);
    return static_cast<int32_t>(pins);
}
