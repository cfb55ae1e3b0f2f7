// An input/output point of a device, declared by the library, that belongs
// to one parameter array by name and can be bound to one of its elements.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "model/onedirect.h"

class TMembuf;
class TPars;

class TTerminal : public TOneDirect {
  public:
    TTerminal() = default;

    // A new terminal linked behind the last one of a chain that is not
    // empty; nullptr for an empty head.
    static TTerminal* AppendToChain(TTerminal* head);
    // Unlinks and frees; false (nothing done) when it is not in the chain.
    bool DeleteFromChain(TTerminal*& head);
    // Names from a library terminal, then the base object's part.
    void CopyFrom(const TTerminal& source);

    const std::string& GetTermName() const { return FTermName; }
    void SetTermName(std::string_view name) { FTermName = name; }
    const std::string& GetArrName() const { return FArrName; }
    void SetArrName(std::string_view name) { FArrName = name; }
    TPars* GetParameter() const { return FParameter; }
    // Binds the element; a parameter with links is refused and leaves the
    // terminal unbound. false when refused.
    bool SetParameter(TPars* parameter);
    const std::string& GetLoadedParName() const { return FLoadedParName; }
    void SetLoadedParName(std::string_view name) { FLoadedParName = name; }
    // Binds the first parameter of the chain named like the loaded name;
    // otherwise the binding stays as it is.
    void ResolveParameter(TPars* pars);
    // Position among the terminals of the same array, in chain order.
    int32_t IndexInArray(const TTerminal* terminals) const;

    // The TERMINAL block's records up to its "}"; false on a syntax error.
    bool ReadDescription(TMembuf& buf);
    // TERMINAL = index{ NAME and ARRAY }.
    void WriteDescription(std::ostream& out, int32_t index) const;

  private:
    std::string FTermName;
    std::string FArrName;
    TPars* FParameter = nullptr;
    std::string FLoadedParName;
};
