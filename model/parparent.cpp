/*
 * Fills the shared parameter fields from a library declaration, from another parameter or from
 * typed text.
 */
#include "model/parparent.h"

#include "model/funcpar.h"
#include "model/valuetext.h"

TParParent::TParParent(const TFuncPar* declaration) {
    // Without a declaration the member initialisers stand: a hidden BOOL input of value 0.
    if (!declaration) return;
    FIOType = declaration->GetIOType();
    FType = declaration->GetType();
    FParameterName = declaration->GetParName();
    SetComment(declaration->GetComment());
    FVisible = declaration->GetVisible();
    FValue = declaration->GetValue();
    FStringValue = declaration->GetValueText();
    FUnits = declaration->GetUnits();
}

void TParParent::CopyFrom(const TParParent& source) {
    FIOType = source.FIOType;
    FType = source.FType;
    FParameterName = source.FParameterName;
    FVisible = source.FVisible;
    FValue = source.FValue;
    FStringValue = source.FStringValue;
    FUnits = source.FUnits;
    TOneDirect::CopyFrom(source);
}

bool TParParent::SetValueText(std::string_view text) {
    // Text for a string skips the parser, and the value word keeps its former content.
    if (FType == ptString) {
        FStringValue = text;
        return true;
    }
    return ParseValueText(FType, text, FValue);
}
