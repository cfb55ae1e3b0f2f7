/*
 * Reads the interface description of a library entry from XML and checks it. In each type
 * DefineFields binds names to members, and Validate, where there is one, takes over child lists,
 * turns keywords into enumeration values and refuses unknown ones with a reason. TLibInterface
 * then builds its parameter index and ties program units to sources; both hold pointers into the
 * adopted lists, so those lists must stay unchanged afterwards. The lookups at the end answer from
 * this prepared state.
 */
#include "translator/libinterface.h"

#include "translator/keywords.h"
#include "translator/readreport.h"

void TLibraryPar::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),   FieldString("IO", 'O', &FIO),
        FieldString("TYPE", 'T', &FType),   FieldBool("BYVAL", 'V', &FByVal),
        FieldBool("TAKE", 'A', &FTake),     FieldBool("RET", 'R', &FRet),
        FieldBool("STORED", 'S', &FStored), FieldBool("RETAIN", 'E', &FRetain),
    };
    RegisterFields(rows);
}

// IO and TYPE are both optional: a missing one is accepted and leaves the direction or type at its
// initial value.
bool TLibraryPar::Validate() {
    if (FIO.HasValue()) {
        UpperCaseInPlace(FIO);
        if (FIO.View() == "INPUT")
            FDirection = TIODirection::INPUT;
        else if (FIO.View() == "OUTPUT")
            FDirection = TIODirection::OUTPUT;
        else
            return RefuseRead(FieldText("IO", FIO) + " is neither INPUT nor OUTPUT");
    }
    if (FType.HasValue()) {
        // The stored text itself is changed, so "Foo" is reported as "FOO" when it names no type.
        UpperCaseInPlace(FType);
        auto type = TypeFromKeyword(FType.View());
        if (!type) return RefuseRead(FieldText("TYPE", FType) + " names no parameter type");
        FParType = *type;
    }
    return true;
}

void TPortItem::DefineFields() {
    const TXMLFieldDesc rows[] = {FieldString("TO", 'T', &FTo)};
    RegisterFields(rows);
}

void TPortability::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("TYPE", 'T', &FType),
        FPorts.Field("PORT", 'P'),
    };
    RegisterFields(rows);
}

bool TPortability::Validate() {
    // Adopted before the early return below, so PORT children are taken over even when TYPE is
    // missing.
    FPorts.Adopt();
    if (!FType.HasValue()) return true;
    // TYPE is not upper-cased here, so "any" is refused where "ANY" is accepted.
    if (FType.View() == "NONE")
        FKind = TPortabilityKind::NONE;
    else if (FType.View() == "ANY")
        FKind = TPortabilityKind::ANY;
    else if (FType.View() == "CUSTOM")
        FKind = TPortabilityKind::CUSTOM;
    else
        return RefuseRead(FieldText("PORTABILITY TYPE", FType) + " is not NONE, ANY or CUSTOM");
    // PORT entries matter only for CUSTOM; with NONE or ANY they are dropped.
    if (FKind != TPortabilityKind::CUSTOM) FPorts.Clear();
    return true;
}

bool TPortability::Accepts(std::string_view deviceType) const {
    switch (FKind) {
        case TPortabilityKind::NONE:
            return false;
        case TPortabilityKind::ANY:
            return true;
        case TPortabilityKind::CUSTOM:
            break;
    }
    // The comparison is exact, and a PORT without TO matches nothing. CUSTOM without a matching
    // PORT therefore accepts no device type.
    return FPorts.FindFirst([&](const TPortItem* port) {
        return port->HasTo() && port->To() == deviceType;
    }) != nullptr;
}

void TSource::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("CODE", 'C', &FCode),
        FieldBool("DEFAULT", 'D', &FDefault),
        FieldString("HEAD", 'H', &FHead),
    };
    RegisterFields(rows);
}

bool TSource::Validate() {
    // CODE becomes part of the generated file names and is what the SOURCE of a PROGUNIT is
    // matched against, so a source cannot do without it.
    if (!FCode.HasValue()) return RefuseRead("SOURCE without CODE");
    return true;
}

void TDirective::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("PLACE", 'P', &FPlace),
        FieldString("CONTAIN", 'C', &FContain),
        FieldString("FILE", 'F', &FFile),
    };
    RegisterFields(rows);
}

bool TDirective::Validate() {
    if (!FContain.HasValue()) return RefuseRead("DIRECTIVE without CONTAIN");
    // PLACE and FILE may be missing, which leaves their kinds at the initial values. When given,
    // they must match in upper case: "beg" is refused.
    if (FPlace.HasValue()) {
        if (FPlace.View() == "BEG")
            FPlaceKind = TDirectivePlace::BEG;
        else if (FPlace.View() == "END")
            FPlaceKind = TDirectivePlace::END;
        else
            return RefuseRead(FieldText("DIRECTIVE PLACE", FPlace) + " is not BEG or END");
    }
    if (FFile.HasValue()) {
        auto file = FFile.View();
        if (file == "C")
            FFileKind = TDirectiveFile::C;
        else if (file == "H")
            FFileKind = TDirectiveFile::H;
        else if (file == "BOTH")
            FFileKind = TDirectiveFile::BOTH;
        else if (file == "NONE")
            FFileKind = TDirectiveFile::NONE;
        else
            return RefuseRead(FieldText("DIRECTIVE FILE", FFile) + " is not C, H, BOTH or NONE");
    }
    return true;
}

void TUnitOpt::DefineFields() {
    const TXMLFieldDesc rows[] = {FieldString("TYPE", 'T', &FType)};
    RegisterFields(rows);
}

bool TUnitOpt::Validate() {
    if (!FType.HasValue()) return RefuseRead("OPTION without TYPE");
    // Upper-cased before the comparison, so "DirectCopy" passes too.
    UpperCaseInPlace(FType);
    if (FType.View() != "DIRECTCOPY")
        return RefuseRead(FieldText("OPTION TYPE", FType) + " is not DIRECTCOPY");
    return true;
}

void TProgUnit::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),         FieldString("BEGIN", 'B', &FBegin),
        FieldString("END", 'E', &FEnd),           FOptions.Field("OPTION", 'O'),
        FieldString("SOURCE", 'S', &FSourceCode),
    };
    RegisterFields(rows);
}

bool TProgUnit::Validate() {
    FOptions.Adopt();
    // NAME is checked first because the two refusals below quote it.
    if (!FName.HasValue()) return RefuseRead("PROGUNIT without NAME");
    if (!FBegin.HasValue())
        return RefuseRead("PROGUNIT " + std::string(FName.View()) + " without BEGIN");
    if (!FEnd.HasValue())
        return RefuseRead("PROGUNIT " + std::string(FName.View()) + " without END");
    return true;
}

void TLink::DefineFields() {
    std::vector<TXMLFieldDesc> rows;
    // AppendMemoryMapRows decides how many rows there are, so they are collected in a vector and
    // registered with an explicit count.
    AppendMemoryMapRows(*this, 'L', nullptr, rows);
    RegisterFields(rows.data(), static_cast<int32_t>(rows.size()));
}

// Some short names differ only in case: l and L for CLOCKLOC and AOLOC, w and W for WATCHLIST and
// SOURCE. A new row needs a letter that is still free in its exact case.
void TLibInterface::DefineFields() {
    // ZFTEMP and QUANT share the short name Q: the first row wins a "Q", so
    // QUANT is only reachable by its full name.
    const TXMLFieldDesc rows[] = {
        FieldString("IMPLEMENTATION", 'M', &FImplementation),
        FieldString("UNIT", 'U', &FUnit),
        FParameters.Field("PARAMETER", 'P'),
        FStatics.Field("STATIC", 'S'),
        FieldInt("TIMESCOUNT", 'C', &FTimesCount),
        FPortability.Field("PORTABILITY", 'B'),
        FSources.Field("SOURCE", 'W'),
        FDirectives.Field("DIRECTIVE", 'X'),
        FieldString("HEAD", 'H', &FHead),
        FProgUnits.Field("PROGUNIT", 'R'),
        FieldHex("TEMPLOC", 'T', &FTempLoc),
        FieldHex("ZFTEMP", 'Q', &FZFTemp),
        FieldHex("SAVEDLOC", 'V', &FSavedLoc),
        FieldHex("ZFSAVED", 'K', &FZFSaved),
        FieldHex("CLOCKLOC", 'l', &FClockLoc),
        FieldHex("AILOC", 'N', &FAILoc),
        FieldHex("AOLOC", 'L', &FAOLoc),
        FieldHex("DILOC", 'D', &FDILoc),
        FieldHex("DOLOC", 'G', &FDOLoc),
        FieldInt("NETINFOS", 'Z', &FNetInfos),
        FieldInt("QUANT", 'Q', &FQuant),
        FieldInt("DEFAULTS", 'J', &FDefaults),
        FieldInt("DEFGAP", 'Y', &FDefGap),
        FieldString("ALARMLIST", 'A', &FAlarmList),
        FieldString("MODEMLIST", 'O', &FModemList),
        FieldString("SESSIONLIST", 'E', &FSessionList),
        FieldString("ARCHIVELIST", 'I', &FArchiveList),
        FieldString("WATCHLIST", 'w', &FWatchList),
        FLinks.Field("LINK", 'F'),
    };
    RegisterFields(rows);
}

bool TLibInterface::Validate() {
    // The lists have to be adopted before anything below searches them or keeps pointers to their
    // elements.
    FParameters.Adopt();
    FStatics.Adopt();
    FPortability.Adopt();
    FSources.Adopt();
    FDirectives.Adopt();
    FProgUnits.Adopt();
    FLinks.Adopt();

    // Parameters without a name stay in the list but cannot be found by name. For a repeated name
    // emplace keeps the first parameter.
    for (const auto& par : FParameters)
        if (par->GetName()) FParameterIndex.emplace(par->Name(), par.get());

    // The first source marked DEFAULT wins; without one the pointer is null. It must be set before
    // the loop below, which falls back on it.
    FDefaultSource = FSources.FindFirst([](const TSource* s) { return s->IsDefault(); });
    for (const auto& unit : FProgUnits) {
        TSource* named = nullptr;
        if (unit->GetSourceCode()) {
            std::string_view code = unit->GetSourceCode();
            named = FSources.FindFirst([&](const TSource* s) { return code == s->GetCode(); });
        }
        // A code that matches no source falls back to the default without a refusal. With sources
        // A (default) and B, a unit naming B gets B, and one naming C or nothing gets A. Without a
        // default the unit's source may be null.
        unit->FSource = named ? named : FDefaultSource;
    }
    return true;
}

// Usable only after Validate has filled the index. Names are compared as written, without
// upper-casing, and an unknown one gives nullptr.
const TLibraryPar* TLibInterface::FindParameter(std::string_view name) const {
    auto found = FParameterIndex.find(name);
    return found == FParameterIndex.end() ? nullptr : found->second;
}

bool TLibInterface::Portable(std::string_view deviceType) const {
    // Only the first PORTABILITY element counts; an interface without one is portable to every
    // device type.
    const TPortability* first = FPortability.At(0);
    return first == nullptr || first->Accepts(deviceType);
}

bool TLibInterface::IsSpecialList(const char* name) const {
    // Tested before the string_view is made, since building one from a null pointer is undefined.
    if (name == nullptr) return false;
    std::string_view wanted = name;
    // A list name that was not given is skipped, so it cannot match even an empty name.
    for (const TOwnedString* list :
         {&FAlarmList, &FModemList, &FSessionList, &FArchiveList, &FWatchList})
        if (list->HasValue() && list->View() == wanted) return true;
    return false;
}
