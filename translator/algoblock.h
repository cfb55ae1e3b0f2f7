#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translator/objectlist.h"
#include "translator/params.h"
#include "translator/parlist.h"
#include "translator/result.h"
#include "translator/terminal.h"
#include "xml/textutils.h"

class TLibrary;
class TLibraryItem;
class TLibInterface;
struct TDeviceLayout;

// One block of the project tree read from the compilation export: the
// project block at the root, device blocks, function blocks below them.
class TAlgoBlock : public TListedObject {
  public:
    static TAlgoBlock* Create() { return Make<TAlgoBlock>(); }
    TAlgoBlock();
    ~TAlgoBlock() override;
    void DefineFields() override;
    // Refuses a TYPE other than DEVICE/FUNCTION and a NETTYPE other than
    // SLAVE/MASTER (both upper-cased).
    bool Validate() override;

    // Reads a compilation export. Fails when the stream holds no complete
    // document, nests deeper than the reader allows, or a field is refused;
    // the reason names source (a file name, or the standard input).
    static TResult Load(std::istream& in, const std::string& source,
                        std::unique_ptr<TAlgoBlock>& root);
    static TResult LoadFile(const std::string& path, std::unique_ptr<TAlgoBlock>& root);

    // The export's fields.
    int32_t GetID() const { return FID; }
    const char* GetFunction() const { return FFunction.Get(); }
    std::string_view Function() const { return FFunction.View(); }
    const char* GetName() const { return FName.Get(); }
    int32_t GetDate() const { return FDate; }
    int32_t GetNetNum() const { return FNetNum; }
    bool IsMake() const { return FMake; }
    TObjectList<TAlgoBlock>& Blocks() { return FBlocks; }
    const TObjectList<TAlgoBlock>& Blocks() const { return FBlocks; }
    TObjectList<TPars>& Pars() { return FPars; }
    const TObjectList<TPars>& Pars() const { return FPars; }
    TObjectList<TParList>& Lists() { return FLists; }
    const TObjectList<TParList>& Lists() const { return FLists; }
    TObjectList<TTerminal>& Terminals() { return FTerminals; }
    const TObjectList<TTerminal>& Terminals() const { return FTerminals; }

    bool IsDevice() const { return FIsDevice; }
    bool IsFunction() const { return !FIsDevice; }
    bool IsSlave() const { return FIsSlave; }
    bool IsMaster() const { return !FIsSlave; }

    // The block whose list holds this one; nullptr for the root.
    TAlgoBlock* GetParentBlock() const;

    // The library entry bound to the block (a device block ends bound to its
    // device type); nullptr when unbound.
    TLibraryItem* GetEntry() const { return FEntry; }
    void SetEntry(TLibraryItem* entry) { FEntry = entry; }
    // The bound entry's interface, nullptr when there is none.
    TLibInterface* GetEntryInterface() const;

    // The run's build stamp (seconds of the clock modulo 65535) on a device
    // block, given when the run collects its devices; 0 before that.
    int32_t GetBuildStamp() const { return FBuildStamp; }
    void SetBuildStamp(int32_t stamp) { FBuildStamp = stamp; }

    // Where the variables of a device were placed; nullptr for a device whose
    // program is not generated and for every other block.
    TDeviceLayout* GetLayout() const { return FLayout.get(); }
    void SetLayout(std::unique_ptr<TDeviceLayout> layout);

    // Pulse-width channel masks of a device, kept by the code generator.
    int32_t GetPwmMask() const { return FPwmMask; }
    void SetPwmMask(int32_t mask) { FPwmMask = mask; }
    int32_t GetPwm2Mask() const { return FPwm2Mask; }
    void SetPwm2Mask(int32_t mask) { FPwm2Mask = mask; }
    // Set once the block's call was emitted for its device.
    bool IsEmitted() const { return FEmitted; }
    void SetEmitted(bool emitted) { FEmitted = emitted; }

    // The block with that ID, this block first, then each child's subtree in
    // order; nullptr when none. A walk: passes look blocks up through the
    // project's identity index instead.
    TAlgoBlock* FindBlock(int32_t id);
    // The first parameter with that ID, nullptr when none.
    TPars* FindParameter(int32_t id) const;
    // The nearest device block from this one upward through function blocks;
    // nullptr when the walk leaves the root.
    TAlgoBlock* OwningDevice() const;
    // The first list of that name among this block's lists, then among those
    // of its descendants, depth first; nullptr for none or nullptr.
    TParList* FindList(const char* name) const;
    // Appends every device block of the subtree in pre-order.
    void CollectDevices(std::vector<TAlgoBlock*>& devices);

    // Removes the children that no entry of the list binds (see the binding
    // pass); binds the rest and marks their entries used. dropped hears each
    // removed block with its parent before it goes.
    void BindLibrary(
        TLibrary& library, bool deviceRun,
        const std::function<void(const TAlgoBlock& block, const TAlgoBlock& parent)>& dropped);
    // Checks the subtree against the device type, freeing each refused
    // child with its subtree. refused hears each refused block before it
    // goes, children before their parent; gone hears every device block
    // freed. True when this block itself is accepted.
    bool CheckPortability(const TLibrary& library, std::string_view deviceType,
                          const std::function<void(const TAlgoBlock&)>& refused,
                          const std::function<void(const TAlgoBlock&)>& gone);

  private:
    int32_t FID = -1;
    TOwnedString FType;
    TOwnedString FFunction;
    TObjectList<TAlgoBlock> FBlocks;
    TObjectList<TPars> FPars;
    TObjectList<TParList> FLists;
    TObjectList<TTerminal> FTerminals;
    TOwnedString FName;
    TOwnedString FNetType;
    int32_t FDate = 0x010102;
    int32_t FNetNum = -1;
    bool FMake = true;

    bool FIsDevice = false;
    bool FIsSlave = true;
    TLibraryItem* FEntry = nullptr;
    int32_t FBuildStamp = 0;
    std::unique_ptr<TDeviceLayout> FLayout;
    int32_t FPwmMask = 0;
    int32_t FPwm2Mask = 0;
    bool FEmitted = false;
};

// Calls visit for block and every block below it, each before its children,
// children in order. Walks without recursion.
void ForEachBlock(TAlgoBlock& block, const std::function<void(TAlgoBlock&)>& visit);
