/*
 * Keeps the controller parameters that watch items take values from and put values to, and
 * exchanges those values at run time. Groups and items are added first; entries are then found by
 * item address through Index, or by group and item name when a file is loaded. Bindings from the
 * dialog, a rescan or a file pass CanTake or CanPut before they are stored. For an exchange, the
 * request is built in the protocol's packet buffer and sent by the link, and a taken value is read
 * back from that same buffer.
 */
#include "simulator/netlink/valuebindings.h"

#include <cstring>
#include <memory>

#include "xml/codepage.h"
#include "xml/i18n.h"
#include "xml/xmlreader.h"

namespace simu {

namespace {

// A null name counts as an empty one, since strcmp must not be given null.
bool SameText(const char* a, const char* b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

std::string TextOf(const TOwnedString& text) {
    return std::string(text.View());
}

// The parameter a device number and names lead to in the scanned tables.
TBindRef Resolve(const TDevices& devices, std::uint32_t number, std::string_view list,
                 std::string_view par) {
    TBindRef ref;
    TDevice* device = FindDevice(devices, number);
    TDeviceList* found = device != nullptr ? device->FindList(list) : nullptr;
    TDevicePar* parameter = found != nullptr ? found->FindPar(par) : nullptr;
    // The reference is filled only when device, list and parameter were all found, so callers need
    // to test only IsComplete.
    if (parameter != nullptr) ref.Set(device, found, parameter);
    return ref;
}

}  // namespace

void TValueBindings::AddGroup(std::string name) {
    Groups.push_back(std::move(name));
}

void TValueBindings::AddItem(TWatchItemLink& item) {
    // Without a group, Groups.size() - 1 below would wrap around to a huge index. An item added
    // twice keeps its first entry and binding.
    if (Groups.empty() || Index.count(&item) != 0) return;
    // The position is stored, not a pointer, because push_back may move the entries. For the same
    // reason, a pointer from FindEntry or Find must not be kept across AddItem or Reset.
    Index.emplace(&item, Entries.size());
    Entries.push_back(TEntry{Groups.size() - 1, &item, TItemBinding()});
}

void TValueBindings::Reset() {
    Groups.clear();
    Entries.clear();
    Index.clear();
}

TValueBindings::TEntry* TValueBindings::FindEntry(const TWatchItemLink& item) {
    auto it = Index.find(&item);
    return it != Index.end() ? &Entries[it->second] : nullptr;
}

// Only the first group with the name is searched. If two groups share a name, an item that is only
// in the second is not found here, though the lookup by item address still finds it.
TValueBindings::TEntry* TValueBindings::FindEntry(const char* group, const char* name) {
    std::size_t g = 0;
    while (g < Groups.size() && !SameText(Groups[g].c_str(), group)) ++g;
    if (g == Groups.size()) return nullptr;
    for (auto& entry : Entries)
        if (entry.Group == g && SameText(entry.Item->GetName(), name)) return &entry;
    return nullptr;
}

TItemBinding* TValueBindings::Find(const TWatchItemLink& item) {
    TEntry* entry = FindEntry(item);
    return entry != nullptr ? &entry->Binding : nullptr;
}

const TItemBinding* TValueBindings::Find(const TWatchItemLink& item) const {
    // Casting const away is harmless here, as the other Find only looks up and the result is const
    // again.
    return const_cast<TValueBindings*>(this)->Find(item);
}

bool TValueBindings::CanTake(const TWatchItemLink& item, const TDevicePar& par) {
    return item.IsInput() && par.Type == item.GetTypeCode();
}

bool TValueBindings::CanPut(const TWatchItemLink& item, const TDevicePar& par) {
    return par.Writable && par.Type == item.GetTypeCode();
}

std::vector<TBindMenuDevice> TValueBindings::BuildMenu(const TDevices& devices,
                                                       const TWatchItemLink& item, bool put) {
    std::vector<TBindMenuDevice> menu;
    for (const auto& device : devices) {
        // The menu holds plain pointers into the device tables, so it must be dropped before those
        // devices are replaced.
        TBindMenuDevice entry{device.get(), {}};
        for (const auto& list : device->Lists) {
            TBindMenuList pars{list.get(), {}};
            for (const auto& par : list->Pars)
                if (put ? CanPut(item, *par) : CanTake(item, *par)) pars.Pars.push_back(par.get());
            if (!pars.Pars.empty()) entry.Lists.push_back(std::move(pars));
        }
        if (!entry.Lists.empty()) menu.push_back(std::move(entry));
    }
    return menu;
}

bool TValueBindings::SetBindings(const TWatchItemLink& item, const TBindRef& take,
                                 const TBindRef& put) {
    TEntry* entry = FindEntry(item);
    if (entry == nullptr) return false;
    // Both ends are checked before either is changed, so a refused put cannot leave a new take
    // behind. An incomplete end passes the checks and leaves that end cleared.
    if (take.IsComplete() && !CanTake(item, *take.Par)) return false;
    if (put.IsComplete() && !CanPut(item, *put.Par)) return false;
    entry->Binding.Take.Clear();
    entry->Binding.Put.Clear();
    if (take.IsComplete()) entry->Binding.Take.Set(take.Device, take.List, take.Par);
    if (put.IsComplete()) entry->Binding.Put.Set(put.Device, put.List, put.Par);
    return true;
}

void TValueBindings::ClearBindings() {
    for (auto& entry : Entries) {
        entry.Binding.Take.Clear();
        entry.Binding.Put.Clear();
    }
}

void TValueBindings::Rebind(const TDevices& devices) {
    for (auto& entry : Entries) {
        TItemBinding& b = entry.Binding;
        if (b.Take.IsComplete()) {
            // The lookup uses the number and names kept in the binding, not its pointers, which
            // may refer to devices that the new scan has replaced.
            TBindRef ref = Resolve(devices, b.Take.Number, b.Take.ListName, b.Take.ParName);
            b.Take = ref.IsComplete() && CanTake(*entry.Item, *ref.Par) ? ref : TBindRef();
        }
        if (b.Put.IsComplete()) {
            TBindRef ref = Resolve(devices, b.Put.Number, b.Put.ListName, b.Put.ParName);
            b.Put = ref.IsComplete() && CanPut(*entry.Item, *ref.Par) ? ref : TBindRef();
        }
    }
}

bool TValueBindings::ApplyTransaction(const TTransaction& t, const TDevices& devices) {
    TEntry* entry = FindEntry(t.FWatchList.Get(), t.FWatchVar.Get());
    if (entry == nullptr) return false;
    TBindRef ref = Resolve(devices, static_cast<std::uint32_t>(t.FDevice), t.FList.View(),
                           t.FParameter.View());
    // A negative number would turn into a large unsigned one in the cast above, -1 into 4294967295
    // for example, and might match a device by chance, so it is refused even when the lookup
    // succeeded.
    if (!ref.IsComplete() || t.FDevice < 0) return false;
    if (t.FPut) {
        if (!CanPut(*entry->Item, *ref.Par)) return false;
        entry->Binding.Put = ref;
    } else {
        if (!CanTake(*entry->Item, *ref.Par)) return false;
        entry->Binding.Take = ref;
    }
    return true;
}

bool TValueBindings::SaveConfiguration(const std::string& path) {
    std::unique_ptr<TSimuConfig, void (*)(TSimuConfig*)> config(TSimuConfig::Create(),
                                                                &TSimuConfig::Free);
    // Adds one end of an entry as a transaction, which the configuration then owns and frees.
    // Incomplete ends are skipped, so an item yields none, one or two transactions.
    auto add = [&](const TEntry& entry, const TBindRef& ref, bool put) {
        if (!ref.IsComplete()) return;
        TTransaction* t = TTransaction::Create();
        t->FPut = put;
        t->FWatchList.Assign(std::string_view(Groups[entry.Group]));
        t->FWatchVar.Assign(entry.Item->GetName());
        t->FDevice = static_cast<std::int32_t>(ref.Device->Number);
        t->FList.Assign(std::string_view(ref.List->Name));
        t->FParameter.Assign(std::string_view(ref.Par->Name));
        config->Add(t);
    };
    for (const auto& entry : Entries) {
        add(entry, entry.Binding.Take, false);
        add(entry, entry.Binding.Put, true);
    }
    // The encoding named in the file follows the code page in use; 1252 gives "Windows-1252".
    const std::string encoding = "Windows-" + std::to_string(GetCodePage());
    config->SetEncoding(encoding.c_str(), false);
    std::string error;
    if (config->WriteFile(path, TFileMode::Binary, &error)) return true;
    Messages.ShowError("Unable to save configuration\n" + error);
    return false;
}

bool TValueBindings::LoadConfiguration(const std::string& path, const TDevices& devices) {
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::ReadFile(path),
                                                              &TXMLElement::Free);
    std::unique_ptr<TSimuConfig, void (*)(TSimuConfig*)> config(TSimuConfig::Create(),
                                                                &TSimuConfig::Free);
    // The file is read completely before any binding is cleared, which is why a failure here
    // leaves the present bindings as they were.
    if (root == nullptr || !config->ReadElement(root.get())) {
        Messages.ShowError("Unable to load configuration\n" + path);
        return false;
    }
    ClearBindings();
    bool askAgain = true;
    for (std::int32_t i = 0; i < config->GetCount(); ++i) {
        const TTransaction& t = *config->Get(i);
        // The transaction is applied before askAgain is looked at, so after All the remaining ones
        // are still bound where possible, and only the question is dropped. Ignore skips this one
        // and asks again at the next failure.
        if (ApplyTransaction(t, devices) || !askAgain) continue;
        const std::string text = I18N.Translate("Unable to bind") + "\n" + TextOf(t.FWatchList) +
                                 " . " + TextOf(t.FWatchVar) + "\n" + I18N.Translate("to") + "\n" +
                                 std::to_string(t.FDevice) + " . " + TextOf(t.FList) + " . " +
                                 TextOf(t.FParameter);
        const TBindAnswer answer = Messages.AskBindFailure(text);
        if (answer == TBindAnswer::Abort) {
            // Abort also removes the bindings already made from this file. The result is still
            // true, because the file itself was read.
            ClearBindings();
            break;
        }
        if (answer == TBindAnswer::All) askAgain = false;
    }
    return true;
}

bool TValueBindings::PutValue(const TWatchItemLink& item, TNetLink& link, bool force) {
    TEntry* entry = FindEntry(item);
    if (entry == nullptr) return true;
    const std::optional<std::string> value = item.GetValueText();
    TNetProtocol& protocol = link.GetProtocol();
    std::size_t size = 0;
    const TPutResult result =
        MakePutRequest(entry->Binding, item.GetTypeCode(), value ? value->c_str() : nullptr, force,
                       protocol, size);
    if (result == TPutResult::OutOfRange) {
        Messages.ShowStatus(I18N.Translate("Value out of the controller's range, not written:") +
                            " " + Groups[entry->Group] + " . " +
                            (item.GetName() ? item.GetName() : "") + " = " + *value);
    }
    // Having nothing to send, as for an unknown item or a value out of range, counts as success.
    // False is left for a failed exchange.
    if (result != TPutResult::Request) return true;
    // The reply to a write has no data, hence length 0 and the success code. With RunRetries at 1,
    // a busy gateway gets the request at most twice.
    return link.Exchange(protocol.GetPacket(), size, 0, prSuccess, RunRetries);
}

bool TValueBindings::TakeValue(TWatchItemLink& item, TNetLink& link) {
    TEntry* entry = FindEntry(item);
    if (entry == nullptr) return true;
    TNetProtocol& protocol = link.GetProtocol();
    std::uint16_t length = 0;
    // The builder also sets length, the number of data bytes Exchange must wait for. Size 0 means
    // there is nothing to ask for.
    const std::size_t size = MakeTakeRequest(entry->Binding, item.GetTypeCode(), protocol, length);
    if (size == 0) return true;
    if (!link.Exchange(protocol.GetPacket(), size, length, prDataDump, RunRetries)) return false;
    // By now the packet buffer holds the deciphered reply in place of the request, so it must be
    // read before the next request is built.
    const std::string text =
        FormatDeviceValue(item.GetTypeCode(), protocol.GetPacket(), protocol.GetDataLength());
    // Data that yields no text leaves the item's value alone. Neither that nor a refusal by the
    // engine is reported as a failed exchange.
    if (!text.empty()) item.SetValueText(text);
    return true;
}

}  // namespace simu
