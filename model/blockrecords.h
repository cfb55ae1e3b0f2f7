// The records of a block file below the block record: parameters with
// their links, lines and extra-list memberships, the connection of a
// parameter's line, parameter arrays, parameter lists and terminals. Each
// writer writes the record's tag, its fields and its end; each reader is
// called after the record's tag has been read and reads up to its end.
// Readers return false when the bytes end early or a field is not one the
// record allows; what they had read stays in the object.
#pragma once

#include <cstdint>

#include "model/blockitems.h"
#include "model/blocktags.h"

class TExtraList;
class TLine;
class TLink;
class TMyList;
class TParList;
class TPars;
class TTerminal;

// The longest list name and list entry name a file may give a parameter.
constexpr size_t MaxListNameLength = 16;
constexpr size_t MaxParNameLength = 24;
// Line ends lie within this many drawing units of the origin; a diagram
// never comes near it.
constexpr int32_t MaxLineCoordinate = 100000;

// PAR: the parameter's fields, its link ends, its line when withLine is set
// and it has one, its memberships of the lists of extraLists (the block's
// chain) but the upper-level list, its alias when it has one.
void WriteParameterRecord(TBlockWriter& out, const TBlockTags& tags, const TPars& par,
                          const TExtraList* extraLists, bool withLine);
// An unknown direction word or type name fails, and so does a line or link
// sub-record that fails (the line or link is then dropped).
bool ReadParameterRecord(TBlockReader& in, const TBlockTags& tags, TPars& par,
                         const TExtraList* extraLists);

// CON: where the source of a parameter's line lies (-1 the diagram's own
// block, -2 the parameter's block, else a block's PID) and its PID there.
void WriteConnectionRecord(TBlockWriter& out, const TBlockTags& tags, int32_t blockID,
                           int32_t parID);
// Into the parameter's ConBlockID and ConParID.
bool ReadConnectionRecord(TBlockReader& in, const TBlockTags& tags, TPars& par);

// LINK: the end's identity, its partner's when it has one, its number.
void WriteLinkRecord(TBlockWriter& out, const TBlockTags& tags, const TLink& link);
// The partner's identity goes to PartnerID, for pairing after the load.
bool ReadLinkRecord(TBlockReader& in, const TBlockTags& tags, TLink& link);

// LIN: one SEC sub-record per section, in chain order.
void WriteLineRecord(TBlockWriter& out, const TBlockTags& tags, const TLine& line);
// The first section fills the line's first one, each later one is appended;
// a section's cells follow its ends once they are read. An end beyond
// MaxLineCoordinate fails the record.
bool ReadLineRecord(TBlockReader& in, const TBlockTags& tags, TLine& line);

// EXTLIS: the list's name as a bare item, the parameter's name in it.
void WriteMembershipRecord(TBlockWriter& out, const TBlockTags& tags, std::string_view listName,
                           std::string_view nameInList);
// Makes the parameter a member of the list of extraLists named as read, its
// name cut to the list's name length; a list the chain does not have is
// passed over and the read still succeeds.
bool ReadMembershipRecord(TBlockReader& in, const TBlockTags& tags, TPars& par,
                          const TExtraList* extraLists);

// ARR: dimension limits, the fields shared with parameters, one ITE
// sub-record per element holding the element's PID.
void WriteArrayRecord(TBlockWriter& out, const TBlockTags& tags, const TMyList& array);
// Elements come back as placeholders waiting for the parameter of their PID
// (ResolveArrayElements).
bool ReadArrayRecord(TBlockReader& in, const TBlockTags& tags, TMyList& array);

// LIS: PID, caption, comment and the list name; the reader keeps the name
// (cut to 16) and the comment only.
void WriteListRecord(TBlockWriter& out, const TBlockTags& tags, const TParList& list);
bool ReadListRecord(TBlockReader& in, const TBlockTags& tags, TParList& list);

// TER: names of the terminal and its array, and the bound parameter's name
// when it is bound; the reader keeps that name for binding after the load.
void WriteTerminalRecord(TBlockWriter& out, const TBlockTags& tags, const TTerminal& terminal);
bool ReadTerminalRecord(TBlockReader& in, const TBlockTags& tags, TTerminal& terminal);
