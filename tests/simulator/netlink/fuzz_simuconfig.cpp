// Feeds arbitrary bytes to the binding configuration reader and binds what
// it reads against a small scanned network.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "simulator/netlink/valuebindings.h"
#include "xml/xmlreader.h"

using namespace simu;

namespace {

// Stands in for the user. Each failed binding is answered with Ignore, so one run goes through all
// the transactions of the input, and a failure reported without any text aborts the run.
class TQuiet : public TNetMessages {
  public:
    void ShowError(const std::string&) override {}
    TBindAnswer AskBindFailure(const std::string& text) override {
        if (text.empty()) std::abort();
        return TBindAnswer::Ignore;
    }
    void ShowStatus(const std::string&) override {}
};

class TItem : public TWatchItemLink {
  public:
    TItem(const char* name, std::int32_t type, bool input) : Name(name), Type(type), Input(input) {}
    const char* GetName() const override { return Name; }
    std::int32_t GetTypeCode() const override { return Type; }
    bool IsInput() const override { return Input; }
    // The items have no value, as only binding is exercised here and nothing is put.
    std::optional<std::string> GetValueText() const override { return std::nullopt; }
    bool SetValueText(const std::string&) override { return true; }

  private:
    // Not a copy: the name must outlive the item, as the string literals used below do.
    const char* Name;
    std::int32_t Type;
    bool Input;
};

// One device with one writable FLOAT. A transaction can reach it only by naming device 3, Heating
// and Setpoint.
TDevices Network() {
    TDevices devices;
    auto device = std::make_unique<TDevice>();
    device->Number = 3;
    auto list = std::make_unique<TDeviceList>();
    list->Name = "Heating";
    auto par = std::make_unique<TDevicePar>();
    par->Name = "Setpoint";
    par->Type = ptFloat;
    par->Writable = true;
    list->Pars.push_back(std::move(par));
    device->Lists.push_back(std::move(list));
    AddDeviceSorted(devices, std::move(device));
    return devices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and used by all runs, while the bindings are made anew for each input.
    static TDevices devices = Network();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // Elements are released through their own Free, so the early returns below free the tree as
    // well.
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                              &TXMLElement::Free);
    if (root == nullptr) return 0;
    std::unique_ptr<TSimuConfig, void (*)(TSimuConfig*)> config(TSimuConfig::Create(),
                                                                &TSimuConfig::Free);
    if (!config->ReadElement(root.get())) return 0;
    TQuiet messages;
    TValueBindings bindings(messages);
    TItem flow("Flow", ptFloat, true), fan("Fan", ptBool, false);
    bindings.AddGroup("Boiler");
    bindings.AddItem(flow);
    bindings.AddItem(fan);
    for (std::int32_t i = 0; i < config->GetCount(); ++i)
        bindings.ApplyTransaction(*config->Get(i), devices);
    // The item was added above, so it must be found whatever the configuration held.
    const TItemBinding* b = bindings.Find(fan);
    if (b == nullptr || b->Take.IsComplete()) std::abort();  // an OUTPUT never takes
    return 0;
}
