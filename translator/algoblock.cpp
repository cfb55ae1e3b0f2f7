/*
 * Holds the block tree of an export and the passes that prune it. Loading fills the fields through
 * the registered descriptions and turns the type texts into flags in Validate. BindLibrary then
 * attaches library entries, and CheckPortability tests those entries against a device type, so
 * binding has to come first. Both passes collect the children to remove and free them after their
 * loop. The other searches mostly rest on ForEachBlock, whose pre-order decides which match counts
 * as the first.
 */
#include "translator/algoblock.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "translator/keywords.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/readreport.h"
#include "xml/xmlreader.h"

namespace {

// Frees the children in dropped, which holds them in list order.
void RemoveChildren(TObjectList<TAlgoBlock>& blocks,
                    const std::vector<const TAlgoBlock*>& dropped) {
    // One cursor serves the whole pass, so dropped must follow list order. With children A, B, C,
    // D and dropped B, D, the cursor waits at B, moves to D, then passes the end; given as D, B,
    // the block B would be missed.
    if (dropped.empty()) return;
    std::size_t next = 0;
    blocks.RemoveIf([&](const TAlgoBlock* child) {
        if (next < dropped.size() && dropped[next] == child) return ++next, true;
        return false;
    });
}

}  // namespace

// Defined here, like the destructor, because the header only forward-declares TDeviceLayout and
// the unique_ptr member needs the complete type.
TAlgoBlock::TAlgoBlock() = default;

TAlgoBlock::~TAlgoBlock() {
    // A whole tree goes at once: forgetting every link first spares each
    // parameter the search for itself in the lists of the other ends.
    if (GetParentBlock() == nullptr)
        ForEachBlock(*this, [](TAlgoBlock& block) {
            for (const auto& par : block.Pars()) par->DropLinks();
        });
}

void TAlgoBlock::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldInt("ID", 'I', &FID),
        FieldString("TYPE", 'T', &FType),
        FieldString("FUNCTION", 'F', &FFunction),
        FBlocks.Field("ALGOBLOCK", 'A'),
        FPars.Field("PARAMETER", 'P'),
        FLists.Field("LIST", 'L'),
        FTerminals.Field("TERMINAL", 'E'),
        FieldString("NAME", 'N', &FName),
        FieldString("NETTYPE", 'Y', &FNetType),
        FieldHex("DATE", 'D', &FDate),
        FieldInt("NETNUM", 'U', &FNetNum),
        FieldBool("MAKE", 'K', &FMake),
    };
    RegisterFields(rows);
}

bool TAlgoBlock::Validate() {
    FBlocks.Adopt();
    FPars.Adopt();
    FLists.Adopt();
    FTerminals.Adopt();
    // A block without TYPE keeps the default and counts as a function; "device" is accepted, as it
    // is upper-cased before the comparison.
    if (FType.HasValue()) {
        UpperCaseInPlace(FType);
        if (!IsOneOf(FType.View(), {"DEVICE", "FUNCTION"}))
            return RefuseRead("block " + std::to_string(FID) + ": " + FieldText("TYPE", FType) +
                              " is neither DEVICE nor FUNCTION");
        FIsDevice = FType.View() == "DEVICE";
    }
    // Without NETTYPE the block stays a slave, so a master has to be stated in the export.
    if (FNetType.HasValue()) {
        UpperCaseInPlace(FNetType);
        if (!IsOneOf(FNetType.View(), {"SLAVE", "MASTER"}))
            return RefuseRead("block " + std::to_string(FID) + ": " +
                              FieldText("NETTYPE", FNetType) + " is neither SLAVE nor MASTER");
        FIsSlave = FNetType.View() == "SLAVE";
    }
    return true;
}

TResult TAlgoBlock::Load(std::istream& in, const std::string& source,
                         std::unique_ptr<TAlgoBlock>& root) {
    TXMLReadError error;
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> element(
        TXMLElement::Read(in, nullptr, &error), &TXMLElement::Free);
    if (!element) return TResult::Failure(error.Message(source));
    std::unique_ptr<TAlgoBlock> read(TAlgoBlock::Create());
    TReadReport report;
    // The report is not passed to the read, yet it supplies the reason afterwards, so it has to
    // exist before the read begins.
    if (!read->ReadElement(element.get()))
        return TResult::Failure(source + ": " + report.Reason(kUnreadableFlag));
    // Assigned only after a complete read; on failure the caller's root keeps what it held.
    root = std::move(read);
    return TResult::Success();
}

TResult TAlgoBlock::LoadFile(const std::string& path, std::unique_ptr<TAlgoBlock>& root) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return TResult::Failure(path + ": cannot be opened: " + std::strerror(errno));
    return Load(in, path, root);
}

// The cast is unchecked: a block may be listed only under another block.
TAlgoBlock* TAlgoBlock::GetParentBlock() const {
    return static_cast<TAlgoBlock*>(GetParent());
}

TLibInterface* TAlgoBlock::GetEntryInterface() const {
    return FEntry ? FEntry->GetInterface() : nullptr;
}

void TAlgoBlock::SetLayout(std::unique_ptr<TDeviceLayout> layout) {
    FLayout = std::move(layout);
}

TAlgoBlock* TAlgoBlock::FindBlock(int32_t id) {
    TAlgoBlock* found = nullptr;
    ForEachBlock(*this, [&](TAlgoBlock& block) {
        // The walk cannot be stopped early, so the test on found keeps the first match while the
        // remaining blocks are still visited.
        if (!found && block.GetID() == id) found = &block;
    });
    return found;
}

TPars* TAlgoBlock::FindParameter(int32_t id) const {
    return FPars.FindFirst([id](const TPars* par) { return par->GetID() == id; });
}

// A device returns itself. For a function inside a function inside device D, two steps upward give
// D.
TAlgoBlock* TAlgoBlock::OwningDevice() const {
    const TAlgoBlock* block = this;
    while (block && block->IsFunction()) block = block->GetParentBlock();
    return const_cast<TAlgoBlock*>(block);
}

TParList* TAlgoBlock::FindList(const char* name) const {
    if (!name) return nullptr;
    std::string_view wanted = name;
    TParList* found = nullptr;
    // The const_cast serves only to reuse the walk; nothing is changed. Lists without a name are
    // passed over.
    ForEachBlock(const_cast<TAlgoBlock&>(*this), [&](TAlgoBlock& block) {
        if (!found)
            found = block.Lists().FindFirst(
                [&](const TParList* list) { return list->GetName() && list->Name() == wanted; });
    });
    return found;
}

void TAlgoBlock::CollectDevices(std::vector<TAlgoBlock*>& devices) {
    ForEachBlock(*this, [&](TAlgoBlock& block) {
        if (block.IsDevice()) devices.push_back(&block);
    });
}

// Each run handles one kind of block but walks through both. A matched child is bound, and an
// unmatched one stays unbound if it has children or is of the other kind. Only a childless block
// of the run's own kind is removed: in the function run, an unknown function without children
// goes, while an unknown device stays.
void TAlgoBlock::BindLibrary(
    TLibrary& library, bool deviceRun,
    const std::function<void(const TAlgoBlock& block, const TAlgoBlock& parent)>& dropped) {
    auto which = deviceRun ? TLibList::Devices : TLibList::Functions;
    std::vector<const TAlgoBlock*> unbound;
    for (const auto& child : FBlocks) {
        if (TLibraryItem* entry = library.FindEntry(child->GetFunction(), which)) {
            child->SetEntry(entry);
            child->BindLibrary(library, deviceRun, dropped);
            library.MarkUsed(entry);
        } else if (!child->Blocks().IsEmpty() || child->IsDevice() != deviceRun) {
            // A device of an unknown type stays for the blocks inside it, but
            // nothing is built for it: the user hears of it all the same.
            if (deviceRun && child->IsDevice()) dropped(*child, *this);
            // Emptiness was tested before this descent, so a block that loses all its children
            // here still stays in this run.
            child->BindLibrary(library, deviceRun, dropped);
        } else {
            dropped(*child, *this);
            unbound.push_back(child.get());
        }
    }
    // Removal waits until the loop ends, since freeing a child inside it would disturb the
    // iteration over the same list.
    RemoveChildren(FBlocks, unbound);
}

namespace {

// Looks at the entry and the functions it directly includes. An include that is not found, or has
// no interface, does not count against the entry.
bool EntryPortable(const TLibrary& library, const TLibraryItem& entry, std::string_view type) {
    for (const auto& include : entry.Includes()) {
        const TLibraryItem* needed = library.FindEntry(include->GetFunction(), TLibList::Functions);
        if (needed && needed->GetInterface() && !needed->GetInterface()->Portable(type))
            return false;
    }
    return !entry.GetInterface() || entry.GetInterface()->Portable(type);
}

}  // namespace

bool TAlgoBlock::CheckPortability(const TLibrary& library, std::string_view deviceType,
                                  const std::function<void(const TAlgoBlock&)>& refused,
                                  const std::function<void(const TAlgoBlock&)>& gone) {
    std::vector<const TAlgoBlock*> dropped;
    for (const auto& child : FBlocks) {
        // Children are judged first, so a device freed deeper down has already been reported and
        // is no longer in the tree when the walk below reports the rest.
        if (child->CheckPortability(library, deviceType, refused, gone)) continue;
        dropped.push_back(child.get());
        ForEachBlock(*child, [&](TAlgoBlock& block) {
            if (block.IsDevice()) gone(block);
        });
    }
    RemoveChildren(FBlocks, dropped);
    // An unbound block has nothing to check and is accepted. A refused block is not freed here;
    // its parent's loop does that, and for the topmost block the decision is left to the caller.
    bool accepted = !FEntry || EntryPortable(library, *FEntry, deviceType);
    if (!accepted) refused(*this);
    return accepted;
}

void ForEachBlock(TAlgoBlock& block, const std::function<void(TAlgoBlock&)>& visit) {
    struct TFrame {
        TAlgoBlock* Block;
        int32_t Next;
    };
    visit(block);
    std::vector<TFrame> path{{&block, 0}};
    while (!path.empty()) {
        // The reference is valid only until the push_back below, which may move the frames; the
        // index is therefore advanced before that. At yields nullptr past the last child, which
        // ends the frame.
        TFrame& frame = path.back();
        TAlgoBlock* child = frame.Block->Blocks().At(frame.Next++);
        if (!child) {
            path.pop_back();
            continue;
        }
        // For a root with children A and B, where A holds C, the order is root, A, C, B.
        visit(*child);
        path.push_back({child, 0});
    }
}
