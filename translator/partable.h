#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TAlgoBlock;
class TLibInterface;
class TParList;

// The lists of a device that the operator sees: every list of the device
// block and its descendants (pre-order, each block's lists in order) whose
// name is none of the special list names of face (all lists when face is
// nullptr). withEntries keeps only lists that still hold an entry.
std::vector<TParList*> OrdinaryLists(TAlgoBlock& device, const TLibInterface* face,
                                     bool withEntries);

// The day, month and year bytes of a project date held as BCD 0xDDMMYY,
// each turned into its binary value (0x15 gives 15).
int BcdByte(int bcd);

// Writes the parameter table of device: header, name, build stamp, date,
// list entries, list names, alarms and the DI, DO and AO terminals. master
// (nullptr when the project has none) decides which entries are on the
// session list. Gives each written entry its record number. Writes nothing
// for a device without library entry. Fails, writing nothing, when a table
// has more records than its count byte holds.
TResult WriteParameterTable(TAlgoBlock& device, const TAlgoBlock* master, std::ostream& out);

// Writes the start values of the device's settable parameters laid out as
// the saved area lies in the image; nothing when the device's interface
// asks for no image.
TResult WriteDefaultsImage(TAlgoBlock& device, std::ostream& out);

// The tables of device number n that follow its program: the parameter
// table, the defaults image and the memory spans. Fails naming the table
// or file that could not be written.
TResult WriteDeviceTables(TRunOutputs& outputs, TAlgoBlock& device, std::size_t n,
                          const TAlgoBlock* master, const std::string& prefix);
