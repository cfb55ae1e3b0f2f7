#pragma once

#include <cstdint>

#include "translator/objectlist.h"
#include "xml/textutils.h"

class TAlgoBlock;
class TPars;

enum class TTerminalKind : int { DI = 0, DO = 1, AI = 2, AO = 3 };

// A terminal of a device: one of its channels exposing a parameter.
class TTerminal : public TListedObject {
  public:
    static TTerminal* Create() { return Make<TTerminal>(); }
    void DefineFields() override;
    // Refuses a LIBNAME that is missing or not DI, DO, AI or AO (upper-cased)
    // and a missing INDEX.
    bool Validate() override;

    const char* GetLibName() const { return FLibName.Get(); }
    int32_t GetIndex() const { return FIndex; }
    const char* GetName() const { return FName.Get(); }
    int32_t GetParID() const { return FParID; }
    TTerminalKind Kind() const { return FKind; }

    TAlgoBlock* GetBlock() const;
    // The exposed parameter; nullptr while unbound.
    TPars* GetPar() const { return FPar; }
    void Bind(TPars* par) { FPar = par; }

  private:
    TOwnedString FLibName;
    int32_t FIndex = -1;
    TOwnedString FName;
    int32_t FParID = -1;

    TTerminalKind FKind = TTerminalKind::DI;
    TPars* FPar = nullptr;
};
