#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "base/deviceconfig.h"
#include "translator/objectlist.h"
#include "translator/partype.h"
#include "xml/textutils.h"

// One declared parameter or static of a library function.
class TLibraryPar : public TListedObject {
  public:
    static TLibraryPar* Create() { return Make<TLibraryPar>(); }
    void DefineFields() override;
    // Refuses an IO other than INPUT/OUTPUT and a TYPE that names no type
    // (both compared upper-cased).
    bool Validate() override;

    const char* GetName() const { return FName.Get(); }
    std::string_view Name() const { return FName.View(); }
    TIODirection Direction() const { return FDirection; }
    bool IsOutput() const { return FDirection == TIODirection::OUTPUT; }
    TLibParType Type() const { return FParType; }
    bool IsByVal() const { return FByVal; }
    bool IsTake() const { return FTake; }
    bool IsRet() const { return FRet; }
    bool IsStored() const { return FStored; }
    bool IsRetain() const { return FRetain; }

  private:
    TOwnedString FName;
    TOwnedString FIO;
    TOwnedString FType;
    bool FByVal = false;
    bool FTake = true;
    bool FRet = false;
    bool FStored = false;
    bool FRetain = false;
    TIODirection FDirection = TIODirection::INPUT;
    TLibParType FParType = TLibParType::FLOAT;
};

class TPortItem : public TListedObject {
  public:
    static TPortItem* Create() { return Make<TPortItem>(); }
    void DefineFields() override;
    std::string_view To() const { return FTo.View(); }
    bool HasTo() const { return FTo.HasValue(); }

  private:
    TOwnedString FTo;
};

enum class TPortabilityKind { NONE, ANY, CUSTOM };

class TPortability : public TListedObject {
  public:
    static TPortability* Create() { return Make<TPortability>(); }
    void DefineFields() override;
    // Refuses a TYPE other than exactly NONE, ANY or CUSTOM.
    bool Validate() override;

    TPortabilityKind Kind() const { return FKind; }
    const TObjectList<TPortItem>& Ports() const { return FPorts; }
    bool Accepts(std::string_view deviceType) const;

  private:
    TOwnedString FType;
    TObjectList<TPortItem> FPorts;
    TPortabilityKind FKind = TPortabilityKind::CUSTOM;
};

// One C output of a device type.
class TSource : public TListedObject {
  public:
    static TSource* Create() { return Make<TSource>(); }
    void DefineFields() override;
    // Refuses a source without CODE.
    bool Validate() override;

    const char* GetCode() const { return FCode.Get(); }
    bool IsDefault() const { return FDefault; }
    // nullptr when the output begins with no library text.
    const char* GetHead() const { return FHead.Get(); }

  private:
    TOwnedString FCode;
    bool FDefault = false;
    TOwnedString FHead;
};

enum class TDirectivePlace { BEG, END };
// Which file of each source gets the line; an absent FILE means both.
enum class TDirectiveFile { BOTH, C, H, NONE };

class TDirective : public TListedObject {
  public:
    static TDirective* Create() { return Make<TDirective>(); }
    void DefineFields() override;
    // Refuses a missing CONTAIN, a PLACE other than exactly BEG/END and a
    // FILE other than exactly C/H/BOTH/NONE.
    bool Validate() override;

    TDirectivePlace Place() const { return FPlaceKind; }
    TDirectiveFile File() const { return FFileKind; }
    const char* GetContain() const { return FContain.Get(); }
    bool GoesToC() const {
        return FFileKind == TDirectiveFile::BOTH || FFileKind == TDirectiveFile::C;
    }
    bool GoesToH() const {
        return FFileKind == TDirectiveFile::BOTH || FFileKind == TDirectiveFile::H;
    }

  private:
    TOwnedString FPlace;
    TOwnedString FContain;
    TOwnedString FFile;
    TDirectivePlace FPlaceKind = TDirectivePlace::BEG;
    TDirectiveFile FFileKind = TDirectiveFile::BOTH;
};

class TUnitOpt : public TListedObject {
  public:
    static TUnitOpt* Create() { return Make<TUnitOpt>(); }
    void DefineFields() override;
    // Refuses a missing TYPE and any TYPE but DIRECTCOPY (upper-cased).
    bool Validate() override;
    std::string_view Type() const { return FType.View(); }

  private:
    TOwnedString FType;
};

// One program unit of a device type.
class TProgUnit : public TListedObject {
  public:
    static TProgUnit* Create() { return Make<TProgUnit>(); }
    void DefineFields() override;
    // Refuses a unit without NAME, BEGIN or END.
    bool Validate() override;

    const char* GetName() const { return FName.Get(); }
    const char* GetBegin() const { return FBegin.Get(); }
    const char* GetEnd() const { return FEnd.Get(); }
    const char* GetSourceCode() const { return FSourceCode.Get(); }
    const TObjectList<TUnitOpt>& Options() const { return FOptions; }
    bool HasDirectCopy() const { return !FOptions.IsEmpty(); }
    // The source the unit is written to: the one whose CODE equals SOURCE,
    // else the default source; nullptr when neither exists.
    TSource* GetSource() const { return FSource; }

  private:
    friend class TLibInterface;
    TOwnedString FName;
    TOwnedString FBegin;
    TOwnedString FEnd;
    TObjectList<TUnitOpt> FOptions;
    TOwnedString FSourceCode;
    TSource* FSource = nullptr;
};

// The memory map of a device type: a plain record handed on unchanged to the
// uniter's configuration.
class TLink : public TListedObject, public TMemoryMap {
  public:
    static TLink* Create() { return Make<TLink>(); }
    void DefineFields() override;
};

// The interface file of a library entry: what a function declares, or what
// a device type lays out and generates.
class TLibInterface : public TXMLParent {
  public:
    static TLibInterface* Create() { return Make<TLibInterface>(); }
    void DefineFields() override;
    // Never refuses: picks the default source and resolves each unit's source.
    bool Validate() override;

    const char* GetImplementation() const { return FImplementation.Get(); }
    const char* GetUnit() const { return FUnit.Get(); }
    const TObjectList<TLibraryPar>& Parameters() const { return FParameters; }
    const TObjectList<TLibraryPar>& Statics() const { return FStatics; }
    // The first PARAMETER of that name, nullptr when none.
    const TLibraryPar* FindParameter(std::string_view name) const;
    int32_t GetTimesCount() const { return FTimesCount; }
    const TObjectList<TSource>& Sources() const { return FSources; }
    const TObjectList<TDirective>& Directives() const { return FDirectives; }
    const char* GetHead() const { return FHead.Get(); }
    const TObjectList<TProgUnit>& ProgUnits() const { return FProgUnits; }
    int32_t GetTempLoc() const { return FTempLoc; }
    int32_t GetZFTemp() const { return FZFTemp; }
    int32_t GetSavedLoc() const { return FSavedLoc; }
    int32_t GetZFSaved() const { return FZFSaved; }
    int32_t GetClockLoc() const { return FClockLoc; }
    int32_t GetAILoc() const { return FAILoc; }
    int32_t GetAOLoc() const { return FAOLoc; }
    int32_t GetDILoc() const { return FDILoc; }
    int32_t GetDOLoc() const { return FDOLoc; }
    int32_t GetNetInfos() const { return FNetInfos; }
    int32_t GetQuant() const { return FQuant; }
    int32_t GetDefaults() const { return FDefaults; }
    int32_t GetDefGap() const { return FDefGap; }
    const char* GetAlarmList() const { return FAlarmList.Get(); }
    const char* GetModemList() const { return FModemList.Get(); }
    const char* GetSessionList() const { return FSessionList.Get(); }
    const char* GetArchiveList() const { return FArchiveList.Get(); }
    const char* GetWatchList() const { return FWatchList.Get(); }

    // The first SOURCE with DEFAULT set, nullptr when none.
    TSource* GetDefaultSource() const { return FDefaultSource; }
    // The first LINK element, nullptr when none.
    const TLink* GetLink() const { return FLinks.At(0); }
    // True without PORTABILITY; otherwise the first PORTABILITY decides.
    bool Portable(std::string_view deviceType) const;
    // True when name equals one of the five special list names that are set.
    bool IsSpecialList(const char* name) const;

    // Set once the independent call was written since the last clearing.
    bool IsCalled() const { return FCalled; }
    void SetCalled(bool called) { FCalled = called; }

  private:
    TOwnedString FImplementation;
    TOwnedString FUnit;
    TObjectList<TLibraryPar> FParameters;
    TObjectList<TLibraryPar> FStatics;
    int32_t FTimesCount = 0;
    TObjectList<TPortability> FPortability;
    TObjectList<TSource> FSources;
    TObjectList<TDirective> FDirectives;
    TOwnedString FHead;
    TObjectList<TProgUnit> FProgUnits;
    int32_t FTempLoc = 0;
    int32_t FZFTemp = 0;
    int32_t FSavedLoc = 0;
    int32_t FZFSaved = 0;
    int32_t FClockLoc = 0;
    int32_t FAILoc = 0;
    int32_t FAOLoc = 0;
    int32_t FDILoc = 0;
    int32_t FDOLoc = 0;
    int32_t FNetInfos = 0;
    int32_t FQuant = 4;
    int32_t FDefaults = 0;
    int32_t FDefGap = 0;
    TOwnedString FAlarmList;
    TOwnedString FModemList;
    TOwnedString FSessionList;
    TOwnedString FArchiveList;
    TOwnedString FWatchList;
    TObjectList<TLink> FLinks;

    TSource* FDefaultSource = nullptr;
    bool FCalled = false;
    std::unordered_map<std::string_view, const TLibraryPar*> FParameterIndex;
};
