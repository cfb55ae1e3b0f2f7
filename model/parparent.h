// What a parameter and a parameter array share: direction, type, name and
// the typed value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/onedirect.h"
#include "model/partype.h"

class TBlockReader;
class TFuncPar;
struct TBlockTags;
enum class TFieldRead;

class TParParent : public TOneDirect {
  public:
    // From a library declaration (direction, type, name, comment,
    // visibility, value, value text, units), or all empty without one.
    explicit TParParent(const TFuncPar* declaration = nullptr);

    // Direction, type, name, visibility, value, value text and units, then
    // the base object's part.
    void CopyFrom(const TParParent& source);

    // Parses text by the type into the value (STRING: into the value text).
    // false, and nothing changed, when the text does not suit the type.
    bool SetValueText(std::string_view text);

    TIODirection GetIOType() const { return FIOType; }
    TParType GetType() const { return FType; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    const std::string& GetParameterName() const { return FParameterName; }
    void SetParameterName(std::string_view name) { FParameterName = name; }
    const std::string& GetStringValue() const { return FStringValue; }
    void SetStringValue(std::string_view value) { FStringValue = value; }
    // The value word: BOOL 1 or 0, INT signed, FLOAT the bits of a 32-bit
    // float, TIME and DATE two BCD bytes.
    int32_t GetValue() const { return FValue; }
    void SetValue(int32_t value) { FValue = value; }
    const std::string& GetUnits() const { return FUnits; }
    void SetUnits(std::string_view units) { FUnits = units; }

  protected:
    // For the readers of stored objects, which learn the kind after creation.
    void SetIOType(TIODirection ioType) { FIOType = ioType; }
    void SetType(TParType type) { FType = type; }

  private:
    friend TFieldRead ReadSharedParField(TBlockReader& reader, const TBlockTags& tags,
                                         std::string_view tag, TParParent& par);

    TIODirection FIOType = ioInput;
    TParType FType = ptBool;
    bool FVisible = false;
    std::string FParameterName;
    std::string FStringValue;
    int32_t FValue = 0;
    std::string FUnits;
};
