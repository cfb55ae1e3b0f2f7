#include "translator/transfer.h"

#include <tuple>
#include <unordered_map>

#include "translator/algoblock.h"
#include "translator/byteorder.h"
#include "translator/library.h"
#include "translator/tablefile.h"

namespace {

// The owning device of each block met, remembered along the way so every
// block is climbed over at most once however deep the tree is.
class TOwners {
  public:
    TAlgoBlock* Of(TAlgoBlock* block) {
        std::vector<TAlgoBlock*> climbed;
        TAlgoBlock* owner = nullptr;
        while (block) {
            if (auto known = FOwners.find(block); known != FOwners.end()) {
                owner = known->second;
                break;
            }
            climbed.push_back(block);
            if (block->IsDevice()) {
                owner = block;
                break;
            }
            block = block->GetParentBlock();
        }
        for (TAlgoBlock* passed : climbed) FOwners.emplace(passed, owner);
        return owner;
    }

  private:
    std::unordered_map<const TAlgoBlock*, TAlgoBlock*> FOwners;
};

}  // namespace

bool TTransferTable::TOrder::operator()(const TTransfer& a, const TTransfer& b) const {
    return std::tie(a.SourceNet, a.DestNet, a.SourceAddress) <
           std::tie(b.SourceNet, b.DestNet, b.SourceAddress);
}

bool TTransferTable::CanMerge(const TTransfer& added, const TTransfer& kept) const {
    if (added.DestNet != FMasterNet || added.DestNet != kept.DestNet ||
        added.SourceNet != kept.SourceNet || added.Length + kept.Length > FQuant)
        return false;
    if (kept.SourceAddress - added.SourceAddress == added.Length)
        return kept.DestAddress - added.DestAddress == added.Length;
    return added.SourceAddress - kept.SourceAddress == kept.Length &&
           added.DestAddress - kept.DestAddress == kept.Length;
}

void TTransferTable::Add(TTransfer copy) {
    auto next = FRecords.lower_bound(copy);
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
        next = FRecords.lower_bound(copy);
    }
    FRecords.emplace_hint(next, copy);
}

TResult TTransferTable::Write(std::ostream& out) const {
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

void AddTransfers(TTransferTable& table, const std::vector<TAlgoBlock*>& devices) {
    TOwners owners;
    for (TAlgoBlock* device : devices)
        ForEachBlock(*device, [&](TAlgoBlock& block) {
            TAlgoBlock* into = owners.Of(&block);
            if (!into) return;
            for (const auto& par : block.Pars()) {
                TPars* source = par->FirstSource();
                if (par->Class() != TMemoryClass::N || !source) continue;
                TAlgoBlock* from = owners.Of(source->GetBlock());
                auto sourceAddress = source->Address();
                auto destAddress = par->Address();
                if (!from || !sourceAddress || !destAddress) continue;
                table.Add({TypeSize(par->Type()), from->GetNetNum(), *sourceAddress,
                           into->GetNetNum(), *destAddress});
            }
            for (const auto& list : block.Lists())
                for (const auto& entry : list->Items()) {
                    TPars* shown = entry->GetPar();
                    TAlgoBlock* from = owners.Of(shown->GetBlock());
                    auto sourceAddress = shown->Address();
                    if (!entry->GetCellAddress() || !from || !sourceAddress) continue;
                    table.Add({TypeSize(shown->Type()), from->GetNetNum(), *sourceAddress,
                               into->GetNetNum(), *entry->GetCellAddress()});
                }
        });
}

TResult WriteTransferFile(const std::vector<TAlgoBlock*>& devices, const TAlgoBlock* master,
                          const std::string& prefix) {
    if (!master) return TResult::Success();
    const TLibInterface* face = master->GetEntryInterface();
    TTransferTable table;
    table.SetMaster(master->GetNetNum(), face ? face->GetQuant() : 0);
    AddTransfers(table, devices);
    return WriteTableFile(prefix + "t.bin", [&](std::ostream& out) {
        for (int32_t i = 0; face && i < face->GetNetInfos(); ++i) out.put('\0');
        return table.Write(out);
    });
}
