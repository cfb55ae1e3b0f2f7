// A property of a block: a name under which a parameter of one of its
// children, or a property of one of its container children, is reachable
// from the blocks above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/onedirect.h"

class TAlgoBlock;
class TPars;

class TBlockProp : public TOneDirect {
  public:
    // Refers to a parameter of a child of holder.
    TBlockProp(TAlgoBlock* holder, TPars* parameter);
    // Refers to a property of a container child of holder.
    TBlockProp(TAlgoBlock* holder, TBlockProp* property);

    const std::string& GetName() const { return FName; }
    void SetName(std::string_view name) { FName = name; }
    TPars* GetParameterRef() const { return FParameter; }
    // Clears the property reference.
    void SetParameterRef(TPars* parameter);
    TBlockProp* GetPropertyRef() const { return FProperty; }
    // Clears the parameter reference.
    void SetPropertyRef(TBlockProp* property);
    // The parameter referred to; with follow, through the chain of property
    // references down to it. nullptr when the chain ends without one.
    TPars* ResolveParameter(bool follow) const;

    // What a block file said the reference names, until it is resolved:
    // the PID of the child that holds the target (-1 none), the PID of the
    // target parameter (-1 none), the name of the target property.
    int32_t GetLoadedBlockID() const { return FLoadedBlockID; }
    void SetLoadedBlockID(int32_t id) { FLoadedBlockID = id; }
    int32_t GetLoadedParID() const { return FLoadedParID; }
    void SetLoadedParID(int32_t id) { FLoadedParID = id; }
    const std::string& GetLoadedPropName() const { return FLoadedPropName; }
    void SetLoadedPropName(std::string_view name) { FLoadedPropName = name; }

    // The free function of a block's list of properties.
    static void Free(void* property) { delete static_cast<TBlockProp*>(property); }

  private:
    TPars* FParameter = nullptr;
    TBlockProp* FProperty = nullptr;
    std::string FName;
    int32_t FLoadedBlockID = -1;
    int32_t FLoadedParID = -1;
    std::string FLoadedPropName;
};
