#include "translator/project.h"

#include <algorithm>
#include <unordered_set>

#include "translator/algoblock.h"
#include "translator/library.h"

TProject::TProject(TAlgoBlock* root, std::string outputPrefix, TLibrary* library)
    : FRoot(root), FOutputPrefix(std::move(outputPrefix)), FLibrary(library) {}

TResult TProject::Run() {
    // Each pass leaves the tree as the next one expects it: blocks bound and
    // pruned before devices are collected, refused blocks gone before any
    // reference is resolved, lists resolved before classes are adjusted,
    // classes final before addresses are handed out. Each device gets its
    // addresses as its own files are written, so a table of one device shows
    // a later device's variable without an address, never with one that
    // means something else in this device.
    BindFunctions();
    BindDevices();
    LoadFunctionInterfaces();
    LoadDeviceInterfaces();
    CollectDevices();
    if (auto result = CheckNetworkNumbers(); !result.Ok()) return result;
    RefuseUnportableBlocks();
    if (auto result = CheckDeviceCount(); !result.Ok()) return result;
    if (auto result = WriteListings(); !result.Ok()) {
        FOutputs.Discard();
        return result;
    }
    ResolveParameters();
    ResolveLinks();
    ResolveListItems();
    ResolveTerminals();
    PrepareDevices();
    for (auto pass :
         {&TProject::WriteDeviceFiles, &TProject::WriteModemArchiveTables,
          &TProject::WriteTransferTable, &TProject::WriteSessionTable, &TProject::WriteConfig})
        if (auto result = (this->*pass)(); !result.Ok()) {
            FOutputs.Discard();
            return result;
        }
    return FOutputs.Commit();
}

TAlgoBlock* TProject::FindMaster() const {
    auto found = std::find_if(FDevices.begin(), FDevices.end(),
                              [](const TAlgoBlock* device) { return device->IsMaster(); });
    return found == FDevices.end() ? nullptr : *found;
}

void TProject::IndexIdentities() {
    FBlockIndex.clear();
    FParIndex.clear();
    FOwners.clear();
    ForEachBlock(*FRoot, [&](TAlgoBlock& block) {
        FBlockIndex.emplace(block.GetID(), &block);
        // Parents come first in pre-order, so theirs is known.
        TAlgoBlock* parent = block.GetParentBlock();
        FOwners[&block] = block.IsDevice() ? &block : parent ? FOwners[parent] : nullptr;
        for (const auto& par : block.Pars())
            FParIndex.emplace(TParKey{&block, par->GetID()}, par.get());
    });
    FIndexed = true;
}

TAlgoBlock* TProject::FindBlock(int32_t id) const {
    if (!FIndexed) const_cast<TProject*>(this)->IndexIdentities();
    auto found = FBlockIndex.find(id);
    return found == FBlockIndex.end() ? nullptr : found->second;
}

TPars* TProject::FindParameter(int32_t blockId, int32_t parId) const {
    TAlgoBlock* block = FindBlock(blockId);
    return block ? FindParameterOf(*block, parId) : nullptr;
}

TPars* TProject::FindParameterOf(const TAlgoBlock& block, int32_t parId) const {
    if (!FIndexed) const_cast<TProject*>(this)->IndexIdentities();
    auto found = FParIndex.find(TParKey{&block, parId});
    return found == FParIndex.end() ? nullptr : found->second;
}

TAlgoBlock* TProject::OwningDevice(const TAlgoBlock& block) const {
    if (!FIndexed) const_cast<TProject*>(this)->IndexIdentities();
    auto found = FOwners.find(&block);
    return found == FOwners.end() ? block.OwningDevice() : found->second;
}

void TProject::RefuseUnportableBlocks() {
    // A refused block takes the devices inside it along; they always come
    // later in the list than the device being checked, so the devices before
    // it and their lines stay where they are.
    FRefused.clear();
    for (std::size_t n = 0; n < FDevices.size(); ++n) {
        std::vector<std::string> names;
        CheckDevicePortability(
            n, [&](const TAlgoBlock& refused) { names.emplace_back(refused.Function()); });
        FRefused.push_back(std::move(names));
    }
}

const std::vector<std::string>& TProject::RefusedBlocks(std::size_t n) const {
    static const std::vector<std::string> kNone;
    return n < FRefused.size() ? FRefused[n] : kNone;
}

void TProject::CheckDevicePortability(std::size_t n,
                                      const std::function<void(const TAlgoBlock&)>& refused) {
    if (n >= FDevices.size()) return;
    TAlgoBlock* device = FDevices[n];
    std::unordered_set<const TAlgoBlock*> gone;
    device->CheckPortability(*FLibrary, device->Function(), refused,
                             [&](const TAlgoBlock& block) { gone.insert(&block); });
    if (gone.empty()) return;
    // A freed device must not stay reachable through the list.
    std::erase_if(FDevices, [&](const TAlgoBlock* block) { return gone.contains(block); });
    FIndexed = false;
}
