#include "model/parparent.h"

#include <cstring>

#include "model/funcpar.h"
#include "model/valuetext.h"
#include "xml/codepage.h"

TParParent::TParParent(const TFuncPar* declaration) {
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
    switch (FType) {
        case ptBool: {
            bool flag;
            if (!ParseBoolText(UpperCopy(text), flag)) return false;
            FValue = flag ? 1 : 0;
            return true;
        }
        case ptInt:
            return ParseIntText(text, FValue);
        case ptFloat: {
            float number;
            if (!ParseFloatText(text, number)) return false;
            std::memcpy(&FValue, &number, sizeof FValue);
            return true;
        }
        case ptTime:
            return ParseTimeOrDate(text, ':', FValue);
        case ptDate:
            return ParseTimeOrDate(text, '.', FValue);
        case ptString:
            FStringValue = text;
            return true;
    }
    return false;
}
