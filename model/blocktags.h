// The tags and value words of block files, formed from English keywords
// through the translation table in force when a file is read or written:
// the first three characters of a translated keyword ("ALGOBLOCK" gives
// "ALG"), four for CONTAINER, some keywords whole, and some tags two such
// pieces joined. Without a language file they are the English forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/partype.h"

struct TBlockTags {
    // Forms every tag from the current translation table.
    TBlockTags();

    std::string End;
    // File level.
    std::string Width, Height, Ppi;
    // Block record.
    std::string Algoblock, Pid, Caption, Comment, Function, Level, UnderLevel, File, X, Y,
        Container, Model, HasLists, DeviceName, Modification, DeviceType, Network;
    // Records inside a block record, and the connection record's fields.
    std::string Parameter, Connection, Array, List, Terminal;
    // Parameter record.
    std::string IO, Type, Name, Visible, Value, StringValue, Units, ListName, ParName, Dot,
        Const, Link, Line, ExtraList;
    // Link, line and array records.
    std::string LinkPid, Number, Section, X0, Y0, X1, Y1, DimMin, DimMax, Item;
    // Value words.
    std::string Input, Output, Device, Project, Master, Slave;
    std::string TypeNames[kParTypeCount];

    // 0 to 5 for a type name; -1 for any other word.
    int32_t ParseType(std::string_view word) const;
};

// Tags that are never translated.
namespace blocktag {
inline constexpr const char* NonVolatile = "NONVOL";
inline constexpr const char* Alias = "ALIAS";
inline constexpr const char* Prop = "prop";
inline constexpr const char* PropName = "name";
inline constexpr const char* RefBlockID = "refBlockID";
inline constexpr const char* RefParID = "refParID";
inline constexpr const char* RefPropName = "refPropName";
inline constexpr const char* EndProp = "endProp";
inline constexpr const char* TextRegion = "TextRegion";
// The extra list whose memberships are never stored.
inline constexpr const char* UpperLevelList = "_UPPERLEVEL";
}  // namespace blocktag
