// The project checks that the exports run while they write, and the rules
// by which a parameter finds what feeds it. A check never stops an export:
// it adds a line to the message list, and only an error line keeps the
// user from going on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TAlgoBlock;
class TMessageList;
class TPars;

// A device is a block that has terminals.
bool IsDevice(const TAlgoBlock& block);
// The block itself when it is a device, else the first device above it;
// nullptr when there is none.
const TAlgoBlock* FindNearestDevice(const TAlgoBlock* block);
TAlgoBlock* FindNearestDevice(TAlgoBlock* block);

// The parameter whose value par receives at run time, through lines, links
// and the pins of containers; nullptr when nothing supplies it or par is
// neither an input of a plain block nor an output bound to a terminal of
// its block. A walk that meets a parameter a second time (a feedback loop
// through containers) ends with nullptr.
TPars* FindSignalSource(const TPars& par);
// The parameter that drives par's line, following lines only (through the
// pins of containers); nullptr when par has no line, the line leads nowhere
// or round in a circle.
TPars* FindLineSource(const TPars& par);
// Whether par's nearest device lacks a parameter list of par's list name
// (true when there is no device at all).
bool IsParListMissing(const TAlgoBlock& block, const TPars& par);

// The two pin checks of one written parameter, given its signal source:
// "both signal and const" (an error) or "released" (a warning), each with
// the block. The project block gets neither.
void CheckParameter(TMessageList& messages, TAlgoBlock& block, const TPars& par,
                    const TPars* source);
// The lines themselves; both always return true.
bool ReportSignalAndConst(TMessageList& messages, TAlgoBlock& block, std::string_view pinName);
bool ReportReleasedPin(TMessageList& messages, TAlgoBlock& block, std::string_view pinName);

// The network checks run after the compilation export's blocks. Devices
// are sought from the project block's children down; a device inside a
// device is not visited.
//
// The first device, not a model, whose number lies outside 1..64 gets an
// error line; false when one was found.
bool CheckNetworkNumbers(TMessageList& messages, TAlgoBlock& project);
// The first device, not a model, whose number another such device has too
// gets an error line; false when one was found.
bool CheckDuplicateNetworkNumbers(TMessageList& messages, const TAlgoBlock& project);
// Adds the number of master devices, models included, to counter.
void CountMasters(const TAlgoBlock& project, int32_t& counter);
// No master is a warning, more than one an error.
void CheckMasters(TMessageList& messages, const TAlgoBlock& project);
// Range, duplicates and masters, in that order.
void RunNetworkChecks(TMessageList& messages, TAlgoBlock& project);

// The error line for the first empty or repeated entry name of a device
// list; label names the list (a parameter list by its name, an extra list
// by its comment) and an empty name stands for an unnamed entry.
void ReportListError(TMessageList& messages, const TAlgoBlock& device, std::string_view label,
                     std::string_view name);

// What a device's alarm names start with: for a device nothing for a
// master and the network number with at least two digits and "_" for a
// slave; any other block takes the prefix of the nearest block above it
// that holds device lists, and nothing when there is none.
std::string GetDevicePrefix(const TAlgoBlock& block);
