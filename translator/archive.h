#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TAlgoBlock;
class TParList;

// Writes the 11 bytes of the memory spans the firmware clears or keeps at
// start: the timer block, the saved span and the temporary span. A device
// whose program is not generated has empty spans. Fails when the timers do
// not fit their count byte.
TResult WriteMemorySpans(const TAlgoBlock& device, std::ostream& out);

// Writes the archive table of list: the address and element size of each
// entry. Fails when the entries do not fit the count byte.
TResult WriteArchiveTable(const TAlgoBlock& device, const TParList& list, std::ostream& out);

// Writes one modem table of modems: the "p" file (withTypeCode) takes the
// entries not on alarms, the "e" file the ones on it; without alarms both
// stay empty. Fails when the entries do not fit the count byte.
TResult WriteModemTable(const TAlgoBlock& device, const TParList& modems, const TParList* alarms,
                        bool withTypeCode, std::ostream& out);

// Per device number: the "p" and "e" modem tables of a device with a modem
// list, then the archive table of a device with an archive list. Fails
// naming the table or file that could not be written.
TResult WriteModemArchiveFiles(TRunOutputs& outputs, const std::vector<TAlgoBlock*>& devices,
                               const std::string& prefix);

// The session list of the project: that of the first master below root,
// through function blocks, whose interface names a list it has; nullptr
// when there is none.
const TParList* FindSessionList(TAlgoBlock& root);

// Writes the session table: for each value the devices list that is also
// on the session list, where the master fetches it and where it keeps it.
// Needs the record numbers of the parameter tables. Fails when the records
// do not fit the count field.
TResult WriteSessionTable(const TParList& session, const std::vector<TAlgoBlock*>& devices,
                          std::ostream& out);

// Writes prefix + "ses.bin" when the project has a session list.
TResult WriteSessionFile(TRunOutputs& outputs, TAlgoBlock& root,
                         const std::vector<TAlgoBlock*>& devices, const std::string& prefix);
