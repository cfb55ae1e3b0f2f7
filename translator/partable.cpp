/*
 * Writes the binary tables that go with one device: its parameter table and the image of its start
 * values, then has the memory spans written. The parameter table is built in memory first: entries
 * are picked and numbered in three passes, alarms and terminals are gathered, and the counts are
 * checked before the first byte goes out. Record numbers and flags are left on the list entries
 * and parameters. Both tables read addresses, so parameters must be placed before they are
 * written.
 */
#include "translator/partable.h"

#include <cstdint>
#include <unordered_set>

#include "translator/algoblock.h"
#include "translator/archive.h"
#include "base/byteorder.h"
#include "translator/library.h"
#include "translator/tablefile.h"

namespace {

// Six tables with a one-byte count and a two-byte offset take 18 bytes; two masks, the session
// count and two zero bytes make 23.
constexpr int kHeaderSize = 23;
constexpr int kNameWidth = 46;
constexpr int kTable1Offset = 74;
// The sum of the fields written per entry: 1 + 24 + 1 + 2 + 8 + 1 + 1. The offsets in the header
// rest on this size, so a changed field must change it too.
constexpr int kEntrySize = 38;
constexpr int kListNameSize = 16;
constexpr int kAlarmSize = 26;
constexpr int kTerminalSize = 25;
constexpr int kEntryNameWidth = 24;
constexpr int kUnitsWidth = 8;
// The address of an entry that has none yet, in its two bytes 0xFFFF.
constexpr int32_t kNoAddress = -1;

// An entry the table lists: one with an address, and one of another device's
// parameter, which the devices laid out before that device see without one
// but which keeps its place in the numbering all the same.
bool Listed(const TListItem& entry) {
    return entry.Address() || entry.IsRemote();
}

struct TEntryRecord {
    int ListNumber;
    const TListItem* Entry;
};

// The device terminals of one kind as the table lists them. A pulse-width
// output drives its channel pair from the even channel, so the odd one of
// the pair is not shown.
std::vector<const TTerminal*> ListedTerminals(const TAlgoBlock& device, TTerminalKind kind) {
    std::vector<const TTerminal*> listed;
    for (const auto& terminal : device.Terminals()) {
        if (terminal->Kind() != kind) continue;
        // Channel 3 is left out when its first source is of type PWM, while channel 2 stays. A
        // PWM2 source hides nothing, and a terminal without a parameter is kept.
        if (kind == TTerminalKind::DO && terminal->GetIndex() % 2 != 0 && terminal->GetPar()) {
            const TPars* source = terminal->GetPar()->FirstSource();
            if (source && source->Type() == TLibParType::PWM) continue;
        }
        listed.push_back(terminal.get());
    }
    return listed;
}

std::unordered_set<const TPars*> SessionParameters(const TAlgoBlock* master) {
    std::unordered_set<const TPars*> shown;
    const TLibInterface* face = master ? master->GetEntryInterface() : nullptr;
    // Without a master or its interface the set is empty, so this device marks no further
    // parameters as session ones.
    if (!face) return shown;
    if (const TParList* session = master->FindList(face->GetSessionList()))
        for (const auto& entry : session->Items()) shown.insert(entry->GetPar());
    return shown;
}

}  // namespace

std::vector<TParList*> OrdinaryLists(TAlgoBlock& device, const TLibInterface* face,
                                     bool withEntries) {
    std::vector<TParList*> lists;
    ForEachBlock(device, [&](TAlgoBlock& block) {
        for (const auto& list : block.Lists()) {
            if (face && face->IsSpecialList(list->GetName())) continue;
            if (withEntries && list->Items().IsEmpty()) continue;
            lists.push_back(list.get());
        }
    });
    return lists;
}

int BcdByte(int bcd) {
    // Only the lowest byte counts, so callers shift the wanted part of the date down and need not
    // mask it.
    int byte = bcd & 0xFF;
    return (byte >> 4) * 10 + (byte & 0x0F);
}

TResult WriteParameterTable(TAlgoBlock& device, const TAlgoBlock* master, std::ostream& out) {
    if (!device.GetEntry()) return TResult::Success();
    const TLibInterface* face = device.GetEntryInterface();
    std::vector<TParList*> lists = OrdinaryLists(device, face, true);

    // Record flags describe this device's table: a parameter that another
    // device already lists still gets its record here.
    auto session = SessionParameters(master);
    // All flags are reset before the passes below, which use HasRecord to skip parameters already
    // taken. The session flag is only ever set here, not cleared.
    for (TParList* list : lists)
        for (const auto& entry : list->Items()) {
            entry->SetRecord(-1);
            entry->GetPar()->SetHasRecord(false);
            if (session.contains(entry->GetPar())) entry->GetPar()->SetOnSessionList(true);
        }

    // Session values come first, the multi-byte ones ahead of the one-byte
    // ones, so the master reads them as two runs from the top of the table.
    std::vector<TEntryRecord> records;
    auto take = [&](auto belongs) {
        for (std::size_t l = 0; l < lists.size(); ++l)
            for (const auto& entry : lists[l]->Items()) {
                TPars* par = entry->GetPar();
                // A parameter on several lists gets one record, from the first entry that can be
                // listed; its other entries keep record number -1.
                if (par->HasRecord() || !belongs(*par)) continue;
                // Nothing to point the firmware at: the entry cannot be shown.
                if (!Listed(*entry)) continue;
                // The size before the push is the entry's position in the written table, so number
                // and file order agree.
                entry->SetRecord(static_cast<int32_t>(records.size()));
                par->SetHasRecord(true);
                records.push_back({static_cast<int>(l), entry.get()});
            }
    };
    auto oneByte = [](const TPars& par) { return TypeInfo(par.Type()).OneByte; };
    // The three passes fix the record order: session values of several bytes, session values of
    // one byte, then the rest. Each keeps the order of the lists within itself.
    take([&](const TPars& par) { return par.IsOnSessionList() && !oneByte(par); });
    take([&](const TPars& par) { return par.IsOnSessionList() && oneByte(par); });
    // Taken between the passes, so it counts the two session runs only.
    std::size_t sessionRecords = records.size();
    take([](const TPars& par) { return !par.IsOnSessionList(); });

    // Alarms are gathered without regard to HasRecord, so a parameter can stand both here and
    // among the records.
    std::vector<const TListItem*> alarms;
    if (const TParList* list = face ? device.FindList(face->GetAlarmList()) : nullptr)
        for (const auto& entry : list->Items())
            if (Listed(*entry)) alarms.push_back(entry.get());
    const std::vector<const TTerminal*> terminals[] = {
        ListedTerminals(device, TTerminalKind::DI),
        ListedTerminals(device, TTerminalKind::DO),
        ListedTerminals(device, TTerminalKind::AO),
    };

    std::string title = DeviceTitle(device);
    // Each count must fit its single byte in the header. Checking all six before the first write
    // keeps a failed table from leaving partial output.
    for (auto [count, what] :
         {std::pair{records.size(), "list entries"}, std::pair{lists.size(), "lists"},
          std::pair{alarms.size(), "alarms"}, std::pair{terminals[0].size(), "DI terminals"},
          std::pair{terminals[1].size(), "DO terminals"},
          std::pair{terminals[2].size(), "AO terminals"}})
        if (TResult fits = CheckCount(count, kMostInByte, title + " parameter table, " + what);
            !fits.Ok())
            return fits;

    // Header: count and offset of each table, masks, session entry count.
    int32_t offset = kTable1Offset;
    // Writes where a table starts, then moves offset past it. With 10 entries and 3 lists the
    // entries start at 74, the list names at 74 + 380 = 454 and the alarms at 454 + 48 = 502. The
    // calls must come in the same order as the loops that write the tables.
    auto table = [&](std::size_t count, int32_t recordSize) {
        WriteReversed(out, static_cast<int64_t>(count), 1);
        WriteReversed(out, offset, 2);
        offset += recordSize * static_cast<int32_t>(count);
    };
    table(records.size(), kEntrySize);
    table(lists.size(), kListNameSize);
    table(alarms.size(), kAlarmSize);
    for (const auto& kind : terminals) table(kind.size(), kTerminalSize);
    WriteReversed(out, device.GetPwmMask(), 1);
    WriteReversed(out, device.GetPwm2Mask(), 1);
    // A slave reports zero session entries, though its records are still sorted with those first.
    WriteReversed(out, device.IsSlave() ? 0 : static_cast<int64_t>(sessionRecords), 1);
    WriteReversed(out, 0, 2);

    WriteFixedString(out, device.GetName(), kNameWidth);
    WriteReversed(out, device.GetBuildStamp(), 2);
    // The date 0x251103 gives the bytes 25, 11 and 3.
    for (int shift : {16, 8, 0}) WriteReversed(out, BcdByte(device.GetDate() >> shift), 1);

    for (const auto& [list, entry] : records) {
        const TPars& par = *entry->GetPar();
        WriteReversed(out, list, 1);
        WriteFixedString(out, entry->GetName(), kEntryNameWidth);
        WriteReversed(out, entry->GetDot(), 1);
        WriteReversed(out, entry->Address().value_or(kNoAddress), 2);
        WriteFixedString(out, entry->GetUnits(), kUnitsWidth);
        // The lowest bit tells class P from the others: a FLOAT of class P gives 2 * 2 + 1 = 5,
        // and one of another class gives 4.
        int typeCode = TypeInfo(par.Type()).BaseIndex * 2 + (par.Class() == TMemoryClass::P);
        WriteReversed(out, typeCode, 1);
        WriteReversed(out, par.GetListPosition(), 1);
    }
    for (const TParList* list : lists) WriteFixedString(out, list->GetName(), kListNameSize);
    for (const TListItem* entry : alarms) {
        WriteFixedString(out, entry->GetName(), kEntryNameWidth);
        WriteReversed(out, entry->Address().value_or(kNoAddress), 2);
    }
    for (const auto& kind : terminals)
        for (const TTerminal* terminal : kind) {
            WriteFixedString(out, terminal->GetName(), kEntryNameWidth);
            WriteReversed(out, terminal->GetIndex(), 1);
        }
    // Ties the first table's offset to what was written before it: header, name, two bytes of
    // build stamp and three of date.
    static_assert(kTable1Offset == kHeaderSize + kNameWidth + 2 + 3);
    return TResult::Success();
}

TResult WriteDefaultsImage(TAlgoBlock& device, std::ostream& out) {
    const TLibInterface* face = device.GetEntryInterface();
    if (!face || face->GetSavedLoc() <= 0 || face->GetDefaults() <= 0) return TResult::Success();
    // Bytes that no parameter below covers stay zero.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(face->GetDefaults()), 0);
    for (const TParList* list : OrdinaryLists(device, face, false))
        for (const auto& entry : list->Items()) {
            const TPars& par = *entry->GetPar();
            // Only class P parameters with a parsed value and an address have a start value to
            // store.
            if (par.Class() != TMemoryClass::P || !par.HasValue() || !par.Address()) continue;
            int64_t size = TypeSize(par.Type());
            // With a gap of 2, a saved area at 100 and an address of 104, the value goes to byte
            // 6. A FLOAT then fills bytes 6 to 9, so the image needs at least 10. The sum is done
            // in 64 bits so that it cannot overflow.
            int64_t position =
                int64_t{face->GetDefGap()} + *par.Address() - int64_t{face->GetSavedLoc()};
            // Values that would fall even partly outside the image are skipped, as are STRING
            // parameters, whose size is 0.
            if (size <= 0 || position < 0 || position + size > int64_t{face->GetDefaults()})
                continue;
            ReverseBytes(par.GetValueWord(), image.data() + position, static_cast<int>(size));
        }
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return TResult::Success();
}

TResult WriteDeviceTables(TRunOutputs& outputs, TAlgoBlock& device, std::size_t n,
                          const TAlgoBlock* master, const std::string& prefix) {
    // The files are written in turn, and the first failure is returned without trying the later
    // ones.
    if (TResult written = WriteTableFile(
            outputs, DeviceFile(prefix, "p", n, ".bin"),
            [&](std::ostream& out) { return WriteParameterTable(device, master, out); });
        !written.Ok())
        return written;
    if (TResult written =
            WriteTableFile(outputs, DeviceFile(prefix, "d", n, ".bin"),
                           [&](std::ostream& out) { return WriteDefaultsImage(device, out); });
        !written.Ok())
        return written;
    return WriteTableFile(outputs, DeviceFile(prefix, "", n, ".fs"),
                          [&](std::ostream& out) { return WriteMemorySpans(device, out); });
}
