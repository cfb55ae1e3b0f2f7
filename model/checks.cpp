/*
 * Traces signals back through lines and links to their source, and reports wrong pins, list
 * entries and network settings as messages. Both walks go from pin to pin, passing through
 * container pins, and keep the visited pins in a TWalk so that a loop ends them. A block counts as
 * a device when it has terminals; the network checks reach devices through ForEachDevice.
 * CheckParameter does not trace anything itself: its caller passes in the source.
 */
#include "model/checks.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/link.h"
#include "model/messagelist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// The cast is unchecked, so a pin's owner must be a TAlgoBlock or null. Callers have to test for
// null.
const TAlgoBlock* BlockOf(const TPars& par) { return static_cast<TAlgoBlock*>(par.GetOwner()); }

bool IsContainerPin(const TPars& par) {
    const TAlgoBlock* block = BlockOf(par);
    return block && block->GetContainer();
}

bool IsBoundToTerminal(const TPars& par) {
    const TAlgoBlock* block = BlockOf(par);
    if (!block) return false;
    // Terminals are matched by the parameter's address, so another pin of the same name does not
    // count.
    for (const TTerminal* terminal = block->GetTerminals(); terminal; terminal = ChainNext(terminal))
        if (terminal->GetParameter() == &par) return true;
    return false;
}

// Where a walk that ran out of lines and links may still end: an input of
// a device that its terminal feeds.
bool IsDeviceInput(const TPars* par) {
    return par && par->GetIOType() == ioInput && IsBoundToTerminal(*par);
}

// The parameters a walk has passed; the second visit to one is a loop.
// Most walks cross a pin or two, so the first few are kept without a heap.
class TWalk {
  public:
    // The starting pin counts as visited, so a walk that comes back to it ends as a loop.
    explicit TWalk(const TPars& start) { FirstVisit(&start); }
    bool FirstVisit(const TPars* par) {
        // The first eight pins are searched one by one in the array. The ninth moves all eight
        // into the set, which alone is used from then on, since FCount stays at 8.
        if (FCount < FNear.size()) {
            for (size_t i = 0; i < FCount; ++i)
                if (FNear[i] == par) return false;
            FNear[FCount++] = par;
            return true;
        }
        if (FFar.empty()) FFar.insert(FNear.begin(), FNear.end());
        return FFar.insert(par).second;
    }

  private:
    std::array<const TPars*, 8> FNear{};
    size_t FCount = 0;
    std::unordered_set<const TPars*> FFar;
};

// Calls visit for every device below project in depth-first order, without
// entering devices.
template <class TBlock, class TVisit>
void ForEachDevice(TBlock& project, TVisit&& visit) {
    // ChainNext is called after visit returns, so visit must leave the child alive and in its
    // chain.
    for (TAlgoBlock* child = project.GetItems(); child; child = ChainNext(child)) {
        if (IsDevice(*child))
            visit(*child);
        else
            ForEachDevice(*child, visit);
    }
}

// Builds text such as "path: in block CAPTION (COMMENT) pin NAME is released", where the path is
// that of the owner block's file. The ending is itself a translation key, leading blank included,
// so it must match the table exactly.
std::string PinMessage(const TAlgoBlock& block, std::string_view pinName, const char* ending) {
    const TAlgoBlock* owner = block.GetOwnerBlock();
    std::string text = owner ? ShownPath(owner->GetFileName()) : std::string();
    text += ": ";
    text += I18N.Translate("in block ");
    text += block.GetCaption();
    text += " (";
    text += block.GetComment();
    text += ") ";
    text += I18N.Translate("pin ");
    text += pinName;
    text += I18N.Translate(ending);
    return text;
}

}  // namespace

bool IsDevice(const TAlgoBlock& block) { return block.GetTerminals() != nullptr; }

// The search starts with the block itself, so a device finds itself; null comes back when no owner
// up the chain is a device.
const TAlgoBlock* FindNearestDevice(const TAlgoBlock* block) {
    while (block && !IsDevice(*block)) block = block->GetOwnerBlock();
    return block;
}

TAlgoBlock* FindNearestDevice(TAlgoBlock* block) {
    while (block && !IsDevice(*block)) block = block->GetOwnerBlock();
    return block;
}

TPars* FindSignalSource(const TPars& par) {
    const TAlgoBlock* block = BlockOf(par);
    // An input is traced unless its block is a container; any other pin is traced only if a
    // terminal is bound to it.
    if (par.GetIOType() == ioInput ? block && block->GetContainer() : !IsBoundToTerminal(par))
        return nullptr;
    TWalk walk(par);
    const TPars* current = &par;
    TPars* candidate = nullptr;
    for (;;) {
        TPars* next = nullptr;
        // A line takes precedence: links are looked at only when the pin has no line, and then
        // only the first one.
        if (const TLine* line = current->GetLine()) {
            next = line->GetOwner1();
        } else {
            const TListNode* first = current->GetLinks().GetFirst();
            // With neither line nor link the walk stops at the last pin reached, which is null if
            // the starting pin itself had nothing attached.
            if (!first) break;
            // Back over the link just crossed is a pin visited already,
            // which ends the walk below.
            if (const TLink* partner = static_cast<const TLink*>(first->GetItem())->GetPartner())
                next = partner->GetOwner();
        }
        // A line without a source, a link without a partner or a pin seen before means no source
        // at all; the pins passed so far are dropped.
        if (!next || !walk.FirstVisit(next)) return nullptr;
        candidate = next;
        // The first pin not on a container is the source. If a line leads to container pin A and a
        // line from A leads to block output B, A is crossed and B returned.
        if (!IsContainerPin(*candidate)) return candidate;
        current = candidate;
    }
    return IsDeviceInput(candidate) ? candidate : nullptr;
}

TPars* FindLineSource(const TPars& par) {
    TWalk walk(par);
    TPars* source = nullptr;
    // Follows lines only, never links, and does not test the starting pin's direction. Without a
    // line the body never runs, source stays null and the result is null.
    for (const TPars* current = &par; const TLine* line = current->GetLine(); current = source) {
        source = line->GetOwner1();
        if (!source || !walk.FirstVisit(source)) return nullptr;
        if (!IsContainerPin(*source)) return source;
    }
    return IsDeviceInput(source) ? source : nullptr;
}

bool IsParListMissing(const TAlgoBlock& block, const TPars& par) {
    const TAlgoBlock* device = FindNearestDevice(&block);
    // With no device around the block there is no list to find, so the list counts as missing.
    if (!device) return true;
    for (const TParList* list = device->GetParLists(); list; list = ChainNext(list))
        if (list->GetListName() == par.GetListName()) return false;
    return true;
}

void CheckParameter(TMessageList& messages, TAlgoBlock& block, const TPars& par,
                    const TPars* source) {
    // A block without an owner is not checked. For the rest at most one message results: a signal
    // on a constant pin is reported first, and the released test is reached only otherwise, for
    // blocks that are no containers.
    if (!block.GetOwner()) return;
    if (source && par.GetConst())
        ReportSignalAndConst(messages, block, par.GetParameterName());
    else if (!block.GetContainer() && !par.IsSupplied(source, IsParListMissing(block, par)))
        ReportReleasedPin(messages, block, par.GetParameterName());
}

bool ReportSignalAndConst(TMessageList& messages, TAlgoBlock& block, std::string_view pinName) {
    messages.AddMessage(svError, PinMessage(block, pinName, " is both signal and const"), &block);
    return true;
}

bool ReportReleasedPin(TMessageList& messages, TAlgoBlock& block, std::string_view pinName) {
    messages.AddMessage(svWarning, PinMessage(block, pinName, " is released"), &block);
    return true;
}

bool CheckNetworkNumbers(TMessageList& messages, TAlgoBlock& project) {
    TAlgoBlock* wrong = nullptr;
    ForEachDevice(project, [&](TAlgoBlock& device) {
        // Devices with a model set are exempt. ForEachDevice cannot stop early, so the test of
        // wrong keeps the first hit and one message results. 1 and 64 pass; 0 and 65 do not.
        if (!wrong && !device.GetModel() && (device.GetNetNum() < 1 || device.GetNetNum() > 64))
            wrong = &device;
    });
    if (!wrong) return true;
    std::string text = I18N.Translate("Error in the device");
    text += " " + std::to_string(wrong->GetNetNum()) + ". ";
    if (wrong->GetNetNum() < 1)
        text += I18N.Translate("Network number must be greater than") + " 0";
    else
        text += I18N.Translate("Network number must be less or equal than") + " 64";
    messages.AddMessage(svError, text, wrong);
    return false;
}

bool CheckDuplicateNetworkNumbers(TMessageList& messages, const TAlgoBlock& project) {
    std::unordered_map<int32_t, int32_t> count;
    ForEachDevice(project, [&](const TAlgoBlock& device) {
        if (!device.GetModel()) ++count[device.GetNetNum()];
    });
    // The second pass needs the full counts and takes the first device in tree order whose number
    // repeats: with 3, 5, 5, 3 it reports 3, although 5 repeats sooner.
    const TAlgoBlock* repeated = nullptr;
    ForEachDevice(project, [&](const TAlgoBlock& device) {
        if (!repeated && !device.GetModel() && count[device.GetNetNum()] > 1) repeated = &device;
    });
    if (!repeated) return true;
    messages.AddMessage(svError, I18N.Translate("Duplicate network number") + " " +
                                     std::to_string(repeated->GetNetNum()));
    return false;
}

// Adds to counter without clearing it, so the caller must set its start value. Unlike the number
// checks, it includes devices with a model set.
void CountMasters(const TAlgoBlock& project, int32_t& counter) {
    ForEachDevice(project, [&](const TAlgoBlock& device) {
        if (device.GetDeviceType() == nrMaster) ++counter;
    });
}

void CheckMasters(TMessageList& messages, const TAlgoBlock& project) {
    int32_t masters = 0;
    CountMasters(project, masters);
    if (masters == 0)
        messages.AddMessage(svWarning, I18N.Translate("No master device in the project"));
    else if (masters > 1)
        messages.AddMessage(svError, I18N.Translate("More than 1 master device in the project"));
}

// Each check runs whatever the others found, so one call can add up to three messages.
void RunNetworkChecks(TMessageList& messages, TAlgoBlock& project) {
    CheckNetworkNumbers(messages, project);
    CheckDuplicateNetworkNumbers(messages, project);
    CheckMasters(messages, project);
}

void ReportListError(TMessageList& messages, const TAlgoBlock& device, std::string_view label,
                     std::string_view name) {
    std::string text;
    // An empty name selects the unnamed wording and any other the duplicate one; the caller must
    // already know that the entry is wrong.
    if (name.empty()) {
        text = I18N.Translate("Unnamed parameter");
    } else {
        text = I18N.Translate("Duplicate parameter name");
        text += " \"";
        text += name;
        text += "\"";
    }
    text += " ";
    text += I18N.Translate("in list ");
    text += " ";
    text += label;
    text += " ";
    text += I18N.Translate("device ");
    text += std::to_string(device.GetNetNum());
    text += " (";
    text += device.GetDeviceName();
    text += ")";
    messages.AddMessage(svError, text);
}

// Climbs to the nearest device, looking only at owners that have lists, and forms the prefix from
// its network number: 7 gives "07_", 12 gives "12_". The prefix is empty for a master and when the
// owners run out.
std::string GetDevicePrefix(const TAlgoBlock& block) {
    const TAlgoBlock* at = &block;
    while (!IsDevice(*at)) {
        // From the owner up, so that a list holder without terminals does
        // not find itself.
        do at = at->GetOwnerBlock();
        while (at && !at->GetHasLists());
        if (!at) return std::string();
    }
    if (at->GetDeviceType() == nrMaster) return std::string();
    // Sixteen bytes hold even the longest 32-bit number, eleven characters with its sign, plus the
    // underscore and the closing null.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d_", at->GetNetNum());
    return prefix;
}
