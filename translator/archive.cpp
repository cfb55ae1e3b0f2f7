/*
 * Writes the binary tables that describe a device's memory, its archive and modem lists, and the
 * session values gathered from all devices. The table writers check that a count fits its field
 * before putting out the first byte, so a refused table leaves the stream untouched. The file
 * writers choose which lists apply and pass the table writers on as callbacks. Addresses come from
 * the list entries, so they have to be assigned before any of this runs.
 */
#include "translator/archive.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "translator/algoblock.h"
#include "base/byteorder.h"
#include "base/sessionrecord.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/partable.h"
#include "translator/tablefile.h"

TResult WriteMemorySpans(const TAlgoBlock& device, std::ostream& out) {
    const TDeviceLayout* layout = device.GetLayout();
    const TLibInterface* face = device.GetEntryInterface();
    // The layout takes precedence, then the library interface, then zero; a device without a
    // generated program can thus still report where its spans start.
    int32_t zfSaved = layout ? layout->ZFSaved : face ? face->GetZFSaved() : 0;
    int32_t zfTemp = layout ? layout->ZFTemp : face ? face->GetZFTemp() : 0;
    int32_t timers = layout ? layout->TimerCount : 0;
    if (TResult fits = CheckCount(static_cast<std::size_t>(timers), kMostInByte,
                                  DeviceTitle(device) + " memory spans, timers");
        !fits.Ok())
        return fits;
    WriteReversed(out, layout ? layout->TimerAddress : 0, 2);
    WriteReversed(out, timers, 1);
    WriteReversed(out, zfSaved, 2);
    // Spans are written as start and length: a start of 100 and a counter of 140 give 40. Without
    // a layout the length is zero, even if the interface supplied a start.
    WriteReversed(out, layout ? layout->SavedCounter - zfSaved : 0, 2);
    WriteReversed(out, zfTemp, 2);
    WriteReversed(out, layout ? layout->TempSpanEnd - zfTemp : 0, 2);
    return TResult::Success();
}

TResult WriteArchiveTable(const TAlgoBlock& device, const TParList& list, std::ostream& out) {
    // Entries without an address are left out before counting, so the count matches the rows that
    // follow. The test is for presence, so an address of 0 still counts.
    std::vector<const TListItem*> archived;
    for (const auto& entry : list.Items())
        if (entry->Address()) archived.push_back(entry.get());
    if (TResult fits =
            CheckCount(archived.size(), kMostInByte, DeviceTitle(device) + " archive table");
        !fits.Ok())
        return fits;
    WriteReversed(out, static_cast<int64_t>(archived.size()), 1);
    for (const TListItem* entry : archived) {
        // Each row takes three bytes, two for the address and one for the size; with the leading
        // count, three entries make ten bytes.
        WriteReversed(out, *entry->Address(), 2);
        WriteReversed(out, TypeSize(entry->GetPar()->Type()), 1);
    }
    return TResult::Success();
}

TResult WriteModemTable(const TAlgoBlock& device, const TParList& modems, const TParList* alarms,
                        bool withTypeCode, std::ostream& out) {
    std::vector<const TListItem*> reported;
    // Without an alarm list both tables come out empty, holding just a zero count; the values are
    // not reported either.
    if (alarms) {
        std::unordered_set<const TPars*> alarmed;
        for (const auto& entry : alarms->Items()) alarmed.insert(entry->GetPar());
        // The "p" file reports values, the "e" file alarms.
        for (const auto& entry : modems.Items())
            if (alarmed.contains(entry->GetPar()) != withTypeCode && entry->Address())
                reported.push_back(entry.get());
    }
    if (TResult fits =
            CheckCount(reported.size(), kMostInByte,
                       DeviceTitle(device) + " modem table " + (withTypeCode ? "\"p\"" : "\"e\""));
        !fits.Ok())
        return fits;
    WriteReversed(out, static_cast<int64_t>(reported.size()), 1);
    for (const TListItem* entry : reported) {
        // The terminator is written even for an entry without a name, so a reader can still find
        // the address. A name "T1" makes a row of six bytes with the type code and five without.
        if (entry->GetName()) out << entry->GetName();
        out.put('\0');
        WriteReversed(out, *entry->Address(), 2);
        if (withTypeCode) WriteReversed(out, TypeInfo(entry->GetPar()->Type()).ModemCode, 1);
    }
    return TResult::Success();
}

TResult WriteModemArchiveFiles(TRunOutputs& outputs, const std::vector<TAlgoBlock*>& devices,
                               const std::string& prefix) {
    // The file number is the device's position in the vector, and skipped devices still use theirs
    // up: if device 1 has no interface, the files carry positions 0 and 2.
    for (std::size_t n = 0; n < devices.size(); ++n) {
        const TAlgoBlock& device = *devices[n];
        const TLibInterface* face = device.GetEntryInterface();
        if (!face) continue;
        // FindList returns nullptr for a null name, so an interface that names no such list simply
        // yields no file.
        if (const TParList* modems = device.FindList(face->GetModemList())) {
            const TParList* alarms = device.FindList(face->GetAlarmList());
            for (bool values : {true, false}) {
                TResult written = WriteTableFile(
                    outputs, DeviceFile(prefix, values ? "mp" : "me", n, ".bin"),
                    [&](std::ostream& out) {
                        return WriteModemTable(device, *modems, alarms, values, out);
                    });
                if (!written.Ok()) return written;
            }
        }
        if (const TParList* archive = device.FindList(face->GetArchiveList())) {
            TResult written = WriteTableFile(
                outputs, DeviceFile(prefix, "arc", n, ".bin"),
                [&](std::ostream& out) { return WriteArchiveTable(device, *archive, out); });
            if (!written.Ok()) return written;
        }
    }
    return TResult::Success();
}

// Finds the session list of the first master device in tree order that has one; masters without it
// are passed over.
const TParList* FindSessionList(TAlgoBlock& root) {
    std::vector<TAlgoBlock*> pending{&root};
    while (!pending.empty()) {
        TAlgoBlock* block = pending.back();
        pending.pop_back();
        if (block->IsDevice()) {
            const TLibInterface* face = block->GetEntryInterface();
            if (block->IsMaster() && face)
                if (const TParList* list = block->FindList(face->GetSessionList())) return list;
            // The walk does not go below a device. FindList has already searched a master's
            // descendants, and devices nested inside another are not considered as masters
            // themselves.
            continue;
        }
        const auto& children = block->Blocks();
        // The stack gives back the last block pushed, so children go on in reverse to be visited
        // in list order.
        for (int32_t i = children.GetCount() - 1; i >= 0; --i) pending.push_back(children.At(i));
    }
    return nullptr;
}

TResult WriteSessionTable(const TParList& session, const std::vector<TAlgoBlock*>& devices,
                          std::ostream& out) {
    std::unordered_map<const TPars*, const TListItem*> kept;
    // emplace keeps the first entry when a parameter is listed twice, so its address is the one
    // used.
    for (const auto& entry : session.Items()) kept.emplace(entry->GetPar(), entry.get());

    std::vector<TSessionRecord> records;
    // Two passes put the records of all wider values ahead of the one-byte ones; within each pass
    // the order follows devices, lists and entries.
    for (bool oneByte : {false, true})
        for (TAlgoBlock* device : devices) {
            const TLibInterface* face = device->GetEntryInterface();
            if (!face) continue;
            for (const TParList* list : OrdinaryLists(*device, face, true))
                for (const auto& entry : list->Items()) {
                    const TPars* par = entry->GetPar();
                    if (TypeInfo(par->Type()).OneByte != oneByte) continue;
                    auto found = kept.find(par);
                    if (found == kept.end()) continue;
                    // Only the entry that holds the parameter's record in its
                    // device's table can be fetched; a second entry of the
                    // same value has none.
                    std::optional<int32_t> address = found->second->Address();
                    if (entry->GetRecord() < 0 || !address) continue;
                    // The record joins two sides: the net number and record number say where the
                    // value is fetched, and the address comes from the session list's own entry.
                    records.push_back(
                        {device->GetNetNum(), entry->GetRecord(), *address, TypeSize(par->Type())});
                }
        }
    if (TResult fits = CheckCount(records.size(), kMostSessionRecords, "session table"); !fits.Ok())
        return fits;
    WriteSessionRecords(out, records);
    return TResult::Success();
}

TResult WriteSessionFile(TRunOutputs& outputs, TAlgoBlock& root,
                         const std::vector<TAlgoBlock*>& devices, const std::string& prefix) {
    const TParList* session = FindSessionList(root);
    // A project without a session list is not an error; no file is written.
    if (!session) return TResult::Success();
    return WriteTableFile(outputs, prefix + "ses.bin", [&](std::ostream& out) {
        return WriteSessionTable(*session, devices, out);
    });
}
