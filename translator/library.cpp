/*
 * Reads the library description into function and device type entries, loads interface files for
 * the used ones, and writes implementation texts and independent calls to streams. Load or
 * FromElement builds the tree and refuses include cycles. MarkUsed has to run before
 * LoadInterfaces, which frees unmarked entries. Both writers share one include walk and keep what
 * they wrote in flags on entries and interfaces, so ClearWritten and ClearCalled decide when a
 * text or call may appear again.
 */
#include "translator/library.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/pathparts.h"
#include "translator/readreport.h"
#include "xml/xmlreader.h"

namespace {

// Library file names may be written with "\"; the folder is native.
std::string LibraryFilePath(const std::string& folder, const char* name) {
    // No separator is added, so a non-empty folder must already end in one.
    std::string path = folder + name;
    // Starting past the folder leaves its own characters alone: "lib/" and "a\b.c" give
    // "lib/a/b.c".
    for (auto i = folder.size(); i < path.size(); ++i)
        if (path[i] == '\\') path[i] = '/';
    return path;
}

using TElementPtr = std::unique_ptr<TXMLElement, void (*)(TXMLElement*)>;

// Opening and reading are told apart so the message says which failed.
TResult ReadElementFile(const std::string& path, TElementPtr& root) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return TResult::Failure(path + ": cannot be opened: " + std::strerror(errno));
    TXMLReadError error;
    root.reset(TXMLElement::Read(in, nullptr, &error));
    if (!root) return TResult::Failure(error.Message(path));
    return TResult::Success();
}

bool CopyFileTo(const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The last block is usually short, which makes read fail although bytes arrived, so gcount is
    // tested too. A file of 10000 bytes gives 8192, then 1808 from a failed read, then 0, which
    // ends the loop.
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) out.write(buffer, in.gcount());
    return true;
}

}  // namespace

void TLibInclude::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("FUNCTION", 'F', &FFunction),
        FieldBool("INDEPENDENT", 'D', &FIndependent),
    };
    RegisterFields(rows);
}

void TLibraryItem::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),
        FieldString("INTERFACE", 'T', &FInterface),
        FIncludes.Field("INCLUDE", 'C'),
    };
    RegisterFields(rows);
}

bool TLibraryItem::Validate() {
    FIncludes.Adopt();
    return true;
}

// An entry without INTERFACE counts as success and keeps a null interface, so callers must still
// test GetInterface.
TResult TLibraryItem::LoadInterface(const std::string& folder) {
    if (!FInterface.HasValue()) return TResult::Success();
    std::string path = LibraryFilePath(folder, FInterface.Get());
    TElementPtr root(nullptr, &TXMLElement::Free);
    if (auto read = ReadElementFile(path, root); !read.Ok()) return read;
    std::unique_ptr<TLibInterface> loaded(TLibInterface::Create());
    TReadReport report;
    if (!loaded->ReadElement(root.get()))
        return TResult::Failure(path + ": " + report.Reason(kUnreadableFlag));
    // Replaced only after the whole mapping succeeded; a failed load leaves the earlier interface
    // in place.
    FLibInterface = std::move(loaded);
    return TResult::Success();
}

void TLibrary::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FItems.Field("ITEM", 'T'),
        FDevices.Field("DEVICE", 'D'),
    };
    RegisterFields(rows);
}

bool TLibrary::Validate() {
    FItems.Adopt();
    FDevices.Adopt();
    Reindex();
    return true;
}

// The keys are views of the entries' own names and the values are bare pointers, so both maps must
// be rebuilt whenever entries are freed. emplace keeps the first of two equal names, and entries
// without NAME cannot be found.
void TLibrary::Reindex() {
    FItemIndex.clear();
    FDeviceIndex.clear();
    for (const auto& item : FItems)
        if (item->GetName()) FItemIndex.emplace(item->GetName(), item.get());
    for (const auto& item : FDevices)
        if (item->GetName()) FDeviceIndex.emplace(item->GetName(), item.get());
}

TResult TLibrary::Load(const std::string& path, std::unique_ptr<TLibrary>& library) {
    TElementPtr root(nullptr, &TXMLElement::Free);
    if (auto read = ReadElementFile(path, root); !read.Ok()) return read;
    auto mapped = FromElement(root.get(), GetDirectoryPart(path), library);
    if (!mapped.Ok()) return TResult::Failure(path + ": " + mapped.Error);
    return mapped;
}

// The caller's pointer is assigned last, so a mapping failure or an include cycle leaves it
// untouched.
TResult TLibrary::FromElement(const TXMLElement* root, const std::string& folder,
                              std::unique_ptr<TLibrary>& library) {
    std::unique_ptr<TLibrary> read(TLibrary::Create());
    read->SetFolder(folder);
    TReadReport report;
    if (!read->ReadElement(root))
        return TResult::Failure(report.Reason(kUnreadableFlag));
    if (auto cycles = read->CheckIncludeCycles(); !cycles.Ok()) return cycles;
    library = std::move(read);
    return TResult::Success();
}

TLibraryItem* TLibrary::FindEntry(std::string_view name, TLibList which) const {
    const auto& index = which == TLibList::Functions ? FItemIndex : FDeviceIndex;
    auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

// Accepting null lets the include walks pass an absent FUNCTION straight in and treat it as naming
// no entry.
TLibraryItem* TLibrary::FindEntry(const char* name, TLibList which) const {
    return name ? FindEntry(std::string_view(name), which) : nullptr;
}

TLibInterface* TLibrary::FunctionInterface(const char* name) const {
    TLibraryItem* entry = FindEntry(name, TLibList::Functions);
    return entry ? entry->GetInterface() : nullptr;
}

void TLibrary::MarkUsed(TLibraryItem* entry) {
    // An entry already marked has had its includes marked too.
    std::vector<TLibraryItem*> pending;
    if (entry) pending.push_back(entry);
    // Setting the flag before queueing the includes ends the loop even if entries include each
    // other. Includes are looked up among the functions also when the entry is a device type.
    while (!pending.empty()) {
        TLibraryItem* item = pending.back();
        pending.pop_back();
        if (item->FUsed) continue;
        item->FUsed = true;
        for (const auto& include : item->Includes())
            if (TLibraryItem* needed = FindEntry(include->GetFunction(), TLibList::Functions))
                pending.push_back(needed);
    }
}

void TLibrary::LoadInterfaces(TLibList which) {
    auto& list = which == TLibList::Functions ? FItems : FDevices;
    // Marking must be complete by now: a function dropped here can no longer be found by a later
    // MarkUsed. Until Reindex runs, the maps still point at freed entries, so nothing may look up
    // a name in between.
    list.RemoveIf([](const TLibraryItem* item) { return !item->IsUsed(); });
    for (const auto& item : list) item->LoadInterface(FFolder);
    Reindex();
}

// Depth-first search in which an entry without a mark is unvisited, Open is on the current path
// and Done is finished. Meeting an Open entry closes a cycle. If A includes B, B includes C and C
// includes B, the message lists "B -> C -> B" and leaves A out.
TResult TLibrary::CheckIncludeCycles() const {
    enum class TMark : char { Open, Done };
    std::unordered_map<const TLibraryItem*, TMark> marks;
    struct TFrame {
        const TLibraryItem* Item;
        int32_t Next;
    };
    std::vector<TFrame> path;
    for (const auto& start : FItems) {
        if (marks.contains(start.get())) continue;
        marks[start.get()] = TMark::Open;
        path.push_back({start.get(), 0});
        while (!path.empty()) {
            TFrame& frame = path.back();
            if (frame.Next >= frame.Item->Includes().GetCount()) {
                marks[frame.Item] = TMark::Done;
                path.pop_back();
                continue;
            }
            // Next advances before the push below, which may move the frames and invalidate the
            // reference.
            const TLibInclude* include = frame.Item->Includes().At(frame.Next++);
            const TLibraryItem* needed = FindEntry(include->GetFunction(), TLibList::Functions);
            if (!needed) continue;
            auto mark = marks.find(needed);
            if (mark == marks.end()) {
                marks[needed] = TMark::Open;
                path.push_back({needed, 0});
            } else if (mark->second == TMark::Open) {
                std::string cycle;
                bool inCycle = false;
                for (const auto& step : path) {
                    inCycle = inCycle || step.Item == needed;
                    // An entry without NAME can start a path but is never an include's target, so
                    // the names joined here are all set.
                    if (inCycle) cycle += std::string(step.Item->GetName()) + " -> ";
                }
                return TResult::Failure("INCLUDE cycle: " + cycle + needed->GetName());
            }
        }
    }
    return TResult::Success();
}

void TLibrary::ClearWritten() {
    for (const auto& item : FItems) item->SetWritten(false);
}

bool TLibrary::WriteImplementationText(TLibraryItem* entry, std::ostream& out) {
    const TLibInterface* face = entry->GetInterface();
    if (!face || entry->IsWritten()) return false;
    // The entry is marked written even when it has no implementation or the file does not open, so
    // it is not tried again before ClearWritten.
    if (face->GetImplementation() &&
        CopyFileTo(LibraryFilePath(FFolder, face->GetImplementation()), out))
        out << '\n';
    entry->SetWritten(true);
    return true;
}

void TLibrary::WalkIncludes(const char* name,
                            const std::function<void(const TLibInclude&, TLibraryItem&)>& onInclude,
                            const std::function<void(TLibraryItem&)>& onDone) {
    TLibraryItem* first = FindEntry(name, TLibList::Functions);
    if (!first) return;
    // Walking an entry's includes a second time within one walk would write
    // nothing new, so each entry is walked once.
    struct TFrame {
        TLibraryItem* Item;
        int32_t Next;
    };
    std::unordered_set<const TLibraryItem*> seen{first};
    std::vector<TFrame> path{{first, 0}};
    while (!path.empty()) {
        TFrame& frame = path.back();
        if (frame.Next < frame.Item->Includes().GetCount()) {
            const TLibInclude* include = frame.Item->Includes().At(frame.Next++);
            TLibraryItem* needed = FindEntry(include->GetFunction(), TLibList::Functions);
            if (!needed) continue;
            // Called before the seen test, so an include of an already walked entry is still
            // reported. If A includes B and C, and B includes C, the order is: include B, include
            // C, done C, done B, include C, done A.
            onInclude(*include, *needed);
            if (seen.insert(needed).second) path.push_back({needed, 0});
            continue;
        }
        // Copied out first, because pop_back destroys the frame.
        TLibraryItem* done = frame.Item;
        path.pop_back();
        onDone(*done);
    }
}

void TLibrary::WriteImplementation(const char* name, const char* unit, std::ostream& out) {
    // Includes come first, depth first.
    WalkIncludes(
        name, [](const TLibInclude&, TLibraryItem&) {},
        [&](TLibraryItem& item) {
            const TLibInterface* face = item.GetInterface();
            // Only this entry's own text is skipped; its includes were handled before it. It stays
            // unwritten, so a later call for its unit can still copy it. A null unit lets all
            // entries through.
            if (unit && face && (!face->GetUnit() || std::string_view(face->GetUnit()) != unit))
                return;
            WriteImplementationText(&item, out);
        });
}

void TLibrary::ClearCalled() {
    for (const auto& item : FItems)
        if (item->GetInterface()) item->GetInterface()->SetCalled(false);
}

void WriteBlankArgument(std::ostream& out, const TLibraryPar& declaration) {
    if (declaration.IsOutput())
        out << '&' << TypeInfo(declaration.Type()).BlankName;
    else
        out << '0';
}

namespace {

void WriteIndependentCall(TLibInterface& face, const char* name, std::ostream& out,
                          const char* unit) {
    // The called flag is set only after writing, so a call passed over for one unit remains
    // available to its own.
    if (face.IsCalled() || !face.GetImplementation() || !face.GetUnit() || !unit ||
        std::string_view(face.GetUnit()) != unit)
        return;
    out << '_' << name << '(';
    bool first = true;
    for (const auto& par : face.Parameters()) {
        // Skipped before the comma logic, so no empty argument appears: taken input, untaken
        // parameter, taken input gives "(0,0);".
        if (!par->IsTake()) continue;
        if (!first) out << ',';
        first = false;
        WriteBlankArgument(out, *par);
    }
    out << ");\n";
    face.SetCalled(true);
}

}  // namespace

// The named function itself gets no call, only includes marked INDEPENDENT whose interface is
// loaded.
void TLibrary::WriteIndependentCalls(const char* name, std::ostream& out, const char* unit) {
    WalkIncludes(
        name,
        [&](const TLibInclude& include, TLibraryItem& needed) {
            if (include.IsIndependent() && needed.GetInterface())
                WriteIndependentCall(*needed.GetInterface(), include.GetFunction(), out, unit);
        },
        [](TLibraryItem&) {});
}
