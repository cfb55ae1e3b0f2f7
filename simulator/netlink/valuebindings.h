#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "simulator/netlink/devicetable.h"
#include "simulator/netlink/devicevalue.h"
#include "simulator/netlink/netlink.h"
#include "simulator/netlink/netmessages.h"
#include "simulator/netlink/simuconfig.h"
#include "simulator/netlink/watchitemlink.h"

namespace simu {

// The bindings of the watch items to controller parameters: the rules of
// what may be bound, the run-time exchanges of bound values, and the
// binding configuration file.

// The entries of the Bind dialog's menu: devices, their lists and the
// parameters an item may be bound to; lists and devices left empty are
// not offered.
struct TBindMenuList {
    TDeviceList* List = nullptr;
    std::vector<TDevicePar*> Pars;
};
struct TBindMenuDevice {
    TDevice* Device = nullptr;
    std::vector<TBindMenuList> Lists;
};

class TValueBindings {
  public:
    explicit TValueBindings(TNetMessages& messages) : Messages(messages) {}

    // The watch tree in its order: a group (the name the tree shows), then
    // its items. An item belongs to the group added last; the items are not
    // owned and must outlive their entries.
    void AddGroup(std::string name);
    void AddItem(TWatchItemLink& item);
    // Forgets groups, items and their bindings.
    void Reset();

    // The item's binding; nullptr for an item not added.
    TItemBinding* Find(const TWatchItemLink& item);
    const TItemBinding* Find(const TWatchItemLink& item) const;

    // A controller value may be taken into an INPUT item of its type, and an
    // item's value put to a writable parameter of its type.
    static bool CanTake(const TWatchItemLink& item, const TDevicePar& par);
    static bool CanPut(const TWatchItemLink& item, const TDevicePar& par);
    static std::vector<TBindMenuDevice> BuildMenu(const TDevices& devices,
                                                  const TWatchItemLink& item, bool put);

    // Sets both ends as the Bind dialog's OK does. False, changing nothing,
    // for an item not added or an end that is set and breaks the rules.
    bool SetBindings(const TWatchItemLink& item, const TBindRef& take, const TBindRef& put);
    void ClearBindings();
    // After a new scan: every binding is looked up again by device number,
    // list and parameter names; one that is gone or no longer allowed is cleared.
    void Rebind(const TDevices& devices);

    // Binds what a transaction names; false when a name or number does not
    // resolve or the binding breaks the rules.
    bool ApplyTransaction(const TTransaction& transaction, const TDevices& devices);
    // Writes every complete binding, in tree order, take before put.
    // False, with the old file kept, when anything failed (shown).
    bool SaveConfiguration(const std::string& path);
    // Replaces the bindings by the file's. False, with nothing changed, when
    // the file cannot be read (shown); a binding that cannot be made is asked
    // about (Abort clears all bindings and stops, All asks no more).
    bool LoadConfiguration(const std::string& path, const TDevices& devices);

    // The run-time exchanges of one item. Put: its value to the put-to
    // parameter when changed (always with force). Take: the take-from
    // parameter's value to the engine. False when an exchange failed.
    bool PutValue(const TWatchItemLink& item, TNetLink& link, bool force);
    bool TakeValue(TWatchItemLink& item, TNetLink& link);

  private:
    struct TEntry {
        std::size_t Group;
        TWatchItemLink* Item;
        TItemBinding Binding;
    };
    TEntry* FindEntry(const TWatchItemLink& item);
    TEntry* FindEntry(const char* group, const char* name);

    TNetMessages& Messages;
    std::vector<std::string> Groups;
    std::vector<TEntry> Entries;
    std::unordered_map<const TWatchItemLink*, std::size_t> Index;
};

}  // namespace simu
