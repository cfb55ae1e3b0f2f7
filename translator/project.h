#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "translator/result.h"
#include "translator/runoutputs.h"

class TAlgoBlock;
class TLibrary;
class TPars;

// One translation run over a project tree and the library. Run performs the
// passes in their fixed order; each pass finishes on the whole tree before
// the next begins. Passes live in units of their own and reach the tree
// through GetRoot, the device list and the identity lookups.
class TProject {
  public:
    // The root and the library stay the caller's.
    TProject(TAlgoBlock* root, std::string outputPrefix, TLibrary* library);

    // Every pass in order; stops at the first pass that fails (an output
    // that cannot be written). The outputs are put in place only when every
    // pass has succeeded; a failed run leaves those of the run before.
    TResult Run();

    TAlgoBlock* GetRoot() const { return FRoot; }
    TLibrary& GetLibrary() const { return *FLibrary; }
    const std::string& GetOutputPrefix() const { return FOutputPrefix; }
    // Where the passes write their files until the run commits them.
    TRunOutputs& Outputs() const { return FOutputs; }
    // Device blocks in tree pre-order; a device's index is its number in
    // every per-device file name.
    const std::vector<TAlgoBlock*>& GetDevices() const { return FDevices; }
    // The first device whose NETTYPE is MASTER, nullptr when none.
    TAlgoBlock* FindMaster() const;

    // Identity lookups through a hash built on first use and rebuilt after a
    // pass that frees blocks or parameters. The first block of an ID in
    // pre-order counts, and the first parameter of an ID within its block.
    TAlgoBlock* FindBlock(int32_t id) const;
    TPars* FindParameter(int32_t blockId, int32_t parId) const;
    TPars* FindParameterOf(const TAlgoBlock& block, int32_t parId) const;
    // TAlgoBlock::OwningDevice, looked up instead of walked.
    TAlgoBlock* OwningDevice(const TAlgoBlock& block) const;

    // Lines for the user about what the run left out; they do not fail it.
    const std::vector<std::string>& GetWarnings() const { return FWarnings; }

    // The passes, in the order Run calls them.
    void BindFunctions();
    void BindDevices();
    void LoadFunctionInterfaces();
    void LoadDeviceInterfaces();
    void CollectDevices();
    // Fails naming the first device the uniter would build whose network
    // number lies outside 0 to the highest one.
    TResult CheckNetworkNumbers() const;
    void RefuseUnportableBlocks();
    // Fails when the devices are more than the build result stream can
    // count: the uniter would write a count that means another number.
    TResult CheckDeviceCount() const;
    TResult WriteListings();
    void ResolveParameters();
    void ResolveLinks();
    void ResolveListItems();
    void ResolveTerminals();
    void PrepareDevices();
    // Lays out every device at once, for a look at addresses without
    // writing; a run lays out each device as it writes its files.
    void LayOutDevices();
    TResult WriteDeviceFiles();
    TResult WriteModemArchiveTables();
    TResult WriteTransferTable();
    TResult WriteSessionTable();
    TResult WriteConfig();

    // Checks device n against its own type, freeing the refused blocks; the
    // devices freed with them leave the device list. refused hears each
    // refused block before it goes.
    void CheckDevicePortability(std::size_t n,
                                const std::function<void(const TAlgoBlock&)>& refused);
    // The functions of the blocks refused in device n, in the order the
    // check met them (RefuseUnportableBlocks); none before it ran.
    const std::vector<std::string>& RefusedBlocks(std::size_t n) const;

  private:
    void IndexIdentities();
    void Warn(std::string line) { FWarnings.push_back(std::move(line)); }

    TAlgoBlock* FRoot;
    std::string FOutputPrefix;
    TLibrary* FLibrary;
    std::vector<TAlgoBlock*> FDevices;
    std::vector<std::string> FWarnings;
    mutable TRunOutputs FOutputs;
    std::vector<std::vector<std::string>> FRefused;  // per device, for its listing

    struct TParKey {
        const TAlgoBlock* Block;
        int32_t ID;
        bool operator==(const TParKey&) const = default;
    };
    struct TParKeyHash {
        std::size_t operator()(const TParKey& key) const {
            return std::hash<const void*>()(key.Block) * 31u + std::hash<int32_t>()(key.ID);
        }
    };
    bool FIndexed = false;
    std::unordered_map<int32_t, TAlgoBlock*> FBlockIndex;
    std::unordered_map<TParKey, TPars*, TParKeyHash> FParIndex;
    std::unordered_map<const TAlgoBlock*, TAlgoBlock*> FOwners;
};
