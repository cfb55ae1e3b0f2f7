/*
 * Collects the values that devices need from one another and writes them as one table for the
 * master. WriteTransferFile finds the master, sets its number and quant, has AddTransfers walk the
 * devices, and writes the sorted records. Addresses are only read here, so links, list items and
 * device layouts have to be settled beforehand. Merging happens in Add while the table fills, not
 * when it is written.
 */
#include "translator/transfer.h"

#include <tuple>

#include "translator/algoblock.h"
#include "base/byteorder.h"
#include "translator/library.h"
#include "translator/project.h"
#include "translator/tablefile.h"

bool TTransferTable::TOrder::operator()(const TTransfer& a, const TTransfer& b) const {
    // Length and destination address are left out, so one source address copied to two places in a
    // device gives equal keys; the multiset keeps both.
    return std::tie(a.SourceNet, a.DestNet, a.SourceAddress) <
           std::tie(b.SourceNet, b.DestNet, b.SourceAddress);
}

bool TTransferTable::CanMerge(const TTransfer& added, const TTransfer& kept) const {
    // A joined length equal to FQuant is still allowed.
    if (added.DestNet != FMasterNet || added.DestNet != kept.DestNet ||
        added.SourceNet != kept.SourceNet || added.Length + kept.Length > FQuant)
        return false;
    if (kept.SourceAddress - added.SourceAddress == added.Length)
        return kept.DestAddress - added.DestAddress == added.Length;
    // Both sides must continue without a gap. With 2 bytes kept from 100 to 200 and 2 bytes added
    // from 102 to 202, both differences are 2 and the copies join; a destination of 204 would give
    // 4 and keep them apart.
    return added.SourceAddress - kept.SourceAddress == kept.Length &&
           added.DestAddress - kept.DestAddress == kept.Length;
}

void TTransferTable::Add(TTransfer copy) {
    auto next = FRecords.lower_bound(copy);
    // The copy just before the insertion point is the only candidate in each round. A merge can
    // make the result continue the next one down, hence the loop; a copy that sorts after the new
    // one is not tried.
    while (next != FRecords.begin()) {
        auto kept = std::prev(next);
        if (!CanMerge(copy, *kept)) break;
        TTransfer merged = copy;
        merged.Length = copy.Length + kept->Length;
        const TTransfer& start = kept->SourceAddress <= copy.SourceAddress ? *kept : copy;
        merged.SourceAddress = start.SourceAddress;
        merged.DestAddress = start.DestAddress;
        copy = merged;
        FRecords.erase(kept);
        // The merged copy starts at the lower address, so its place is searched again; this puts
        // it in front of any copy with the same key.
        next = FRecords.lower_bound(copy);
    }
    FRecords.emplace_hint(next, copy);
}

TResult TTransferTable::Write(std::ostream& out) const {
    // Checked before the first byte goes out, as the count field is two bytes wide.
    if (TResult fits = CheckCount(FRecords.size(), kMostInWord, "transfer table"); !fits.Ok())
        return fits;
    WriteReversed(out, static_cast<int64_t>(FRecords.size()), 2);
    for (const TTransfer& copy : FRecords) {
        WriteReversed(out, copy.Length, 1);
        WriteReversed(out, copy.SourceNet, 1);
        WriteReversed(out, copy.SourceAddress, 2);
        WriteReversed(out, copy.DestNet, 1);
        WriteReversed(out, copy.DestAddress, 2);
    }
    return TResult::Success();
}

void AddTransfers(TTransferTable& table, const TProject& project) {
    for (TAlgoBlock* device : project.GetDevices())
        ForEachBlock(*device, [&](TAlgoBlock& block) {
            TAlgoBlock* into = project.OwningDevice(block);
            if (!into) return;
            for (const auto& par : block.Pars()) {
                TPars* source = par->FirstSource();
                // ResolveLinks sets class N where the source lies in another device; only the
                // first source is copied.
                if (par->Class() != TMemoryClass::N || !source) continue;
                TAlgoBlock* from = project.OwningDevice(*source->GetBlock());
                auto sourceAddress = source->Address();
                auto destAddress = par->Address();
                if (!from || !sourceAddress || !destAddress) continue;
                table.Add({TypeSize(par->Type()), from->GetNetNum(), *sourceAddress,
                           into->GetNetNum(), *destAddress});
            }
            for (const auto& list : block.Lists())
                for (const auto& entry : list->Items()) {
                    // Used without a null test, which relies on ResolveListItems having removed
                    // the entries it could not bind.
                    TPars* shown = entry->GetPar();
                    TAlgoBlock* from = project.OwningDevice(*shown->GetBlock());
                    auto sourceAddress = shown->Address();
                    if (!entry->GetCellAddress() || !from || !sourceAddress) continue;
                    table.Add({TypeSize(shown->Type()), from->GetNetNum(), *sourceAddress,
                               into->GetNetNum(), *entry->GetCellAddress()});
                }
        });
}

TResult WriteTransferFile(TRunOutputs& outputs, const TProject& project,
                          const std::string& prefix) {
    const TAlgoBlock* master = project.FindMaster();
    // A project without a master succeeds and gets no transfer file.
    if (!master) return TResult::Success();
    const TLibInterface* face = master->GetEntryInterface();
    TTransferTable table;
    // Has to precede AddTransfers, since each Add decides on merging at once. A master without an
    // interface gets quant 0 and no leading zero bytes.
    table.SetMaster(master->GetNetNum(), face ? face->GetQuant() : 0);
    AddTransfers(table, project);
    return WriteTableFile(outputs, prefix + "t.bin", [&](std::ostream& out) {
        for (int32_t i = 0; face && i < face->GetNetInfos(); ++i) out.put('\0');
        return table.Write(out);
    });
}
