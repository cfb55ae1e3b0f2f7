#include "translator/codegen.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "translator/algoblock.h"
#include "translator/blockcall.h"
#include "base/byteorder.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "base/pathparts.h"

namespace {

std::string Hex(int32_t value) {
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, static_cast<uint32_t>(value), 16).ptr;
    return std::string(text, end);
}

// The files of one SOURCE while its device is generated.
struct TSourceFiles {
    const TSource* Source = nullptr;
    TRunOutputs::TOutput* C = nullptr;
    TRunOutputs::TOutput* H = nullptr;  // default source only
    std::string HPath;
};

class TDeviceOutputs {
  public:
    explicit TDeviceOutputs(TRunOutputs& outputs) : FOutputs(outputs) {}

    TResult Open(const TLibInterface& face, const std::string& prefix, std::size_t n) {
        const std::string number = std::to_string(n);
        TResult error;
        for (const auto& source : face.Sources()) {
            TSourceFiles files;
            files.Source = source.get();
            std::string stem = prefix + source->GetCode() + number;
            files.C = FOutputs.Open(stem + ".c", TFileMode::Binary, error);
            if (!files.C) return error;
            if (source->IsDefault()) {
                files.HPath = stem + ".h";
                files.H = FOutputs.Open(files.HPath, TFileMode::Binary, error);
                if (!files.H) return error;
            }
            FFiles.push_back(std::move(files));
        }
        return TResult::Success();
    }

    // The files are put in place with the rest of the run's outputs.
    TResult Close() {
        for (auto& files : FFiles) {
            if (TResult closed = FOutputs.Close(*files.C); !closed.Ok()) return closed;
            if (files.H)
                if (TResult closed = FOutputs.Close(*files.H); !closed.Ok()) return closed;
        }
        return TResult::Success();
    }

    std::vector<TSourceFiles>& Files() { return FFiles; }
    TSourceFiles* FilesOf(const TSource* source) {
        for (auto& files : FFiles)
            if (files.Source == source) return &files;
        return nullptr;
    }

  private:
    TRunOutputs& FOutputs;
    std::vector<TSourceFiles> FFiles;
};

// The order in which the blocks of a device are called, unit by unit. A
// block waits for the blocks of its own device that feed it; blocks that
// wait on each other are started from a sibling that is already called,
// else in tree order.
//
// The walks over the tree that decide this order are replayed without
// walking the whole tree each time. A ready walk calls, in tree order, every
// block whose feeders are called, and walks again while it called anything:
// a block that becomes ready at tree position p through a feeder called in
// walk w at position q is called in walk w when q < p and in walk w + 1
// otherwise, so a queue ordered by (walk, position) gives the same sequence.
// The sibling and forced walks only descend into children whose subtree
// holds a block they may call, which each list keeps in an ordered set.
class TCallOrder {
  public:
    explicit TCallOrder(TAlgoBlock& device) {
        ForEachBlock(device, [&](TAlgoBlock& block) {
            FPosition.emplace(&block, static_cast<int32_t>(FBlocks.size()));
            FBlocks.push_back(&block);
        });
        const std::size_t count = FBlocks.size();
        FParent.assign(count, -1);
        FIndexInList.assign(count, 0);
        FChildren.resize(count);
        std::vector<int32_t> owner(count, 0);
        for (std::size_t i = 1; i < count; ++i) {
            int32_t parent = Position(FBlocks[i]->GetParentBlock());
            FParent[i] = parent;
            auto& siblings = FChildren[static_cast<std::size_t>(parent)];
            FIndexInList[i] = static_cast<int32_t>(siblings.size());
            siblings.push_back(static_cast<int32_t>(i));
            owner[i] = FBlocks[i]->IsDevice() ? static_cast<int32_t>(i)
                                              : owner[static_cast<std::size_t>(parent)];
        }
        FFeeders.resize(count);
        FFed.resize(count);
        FSiblingFed.resize(count);
        for (std::size_t i = 1; i < count; ++i) {
            auto& feeders = FFeeders[i];
            for (const auto& par : FBlocks[i]->Pars()) {
                const TPars* source = par->FirstSource();
                if (!source || !source->GetBlock()->IsFunction()) continue;
                int32_t at = Position(source->GetBlock());
                if (at <= 0) continue;
                auto& fromAt = FSiblingFed[static_cast<std::size_t>(at)];
                if (FParent[static_cast<std::size_t>(at)] == FParent[i] &&
                    at != static_cast<int32_t>(i) &&
                    std::find(fromAt.begin(), fromAt.end(), i) == fromAt.end())
                    fromAt.push_back(i);
                if (owner[static_cast<std::size_t>(at)] != owner[i]) continue;
                if (std::find(feeders.begin(), feeders.end(), at) == feeders.end())
                    feeders.push_back(at);
            }
            for (int32_t at : feeders)
                if (at != static_cast<int32_t>(i)) FFed[static_cast<std::size_t>(at)].push_back(i);
        }
    }

    // Calls every block of the unit that is not called yet, in call order.
    void CallUnit(std::string_view unit, const std::function<void(TAlgoBlock&)>& call) {
        const std::size_t count = FBlocks.size();
        FTakesPart.assign(count, false);
        FQualified.assign(count, false);
        FWaiting.assign(count, 0);
        FWalk.assign(count, -1);
        FLeft.assign(count, 0);
        FQual.assign(count, 0);
        FOpenLeft.assign(count, {});
        FOpenQual.assign(count, {});
        FCall = &call;
        FWalkBase = 0;
        for (std::size_t i = 1; i < count; ++i) {
            const TLibInterface* face = FBlocks[i]->GetEntryInterface();
            FTakesPart[i] =
                face && face->GetUnit() && unit == face->GetUnit() && !FBlocks[i]->IsEmitted();
            if (FTakesPart[i]) Count(FLeft, FOpenLeft, i, +1);
        }
        for (std::size_t i = 1; i < count; ++i) {
            if (!FTakesPart[i]) continue;
            for (int32_t at : FFeeders[i])
                if (!FBlocks[static_cast<std::size_t>(at)]->IsEmitted()) ++FWaiting[i];
            if (FWaiting[i] == 0) FReady.push({FWalkBase, static_cast<int32_t>(i)});
        }
        for (std::size_t at = 1; at < count; ++at)
            if (FBlocks[at]->IsEmitted())
                for (std::size_t fed : FSiblingFed[at]) Qualify(fed);
        int32_t lastWalk = 0;
        for (;;) {
            while (!FReady.empty()) {
                auto [walk, at] = FReady.top();
                FReady.pop();
                if (FBlocks[static_cast<std::size_t>(at)]->IsEmitted()) continue;
                FWalk[static_cast<std::size_t>(at)] = walk;
                lastWalk = std::max(lastWalk, walk);
                Call(static_cast<std::size_t>(at));
            }
            // Blocks called outside the ready walks count as called before
            // the next ready walk begins.
            FWalkBase = lastWalk + 2;
            if (SiblingWalk(0, false) || SiblingWalk(0, true)) continue;
            break;
        }
        FCall = nullptr;
    }

  private:
    using TReadyItem = std::pair<int32_t, int32_t>;  // walk, tree position
    using TOpenChildren = std::set<int32_t>;         // places in the parent's list

    int32_t Position(const TAlgoBlock* block) const {
        auto found = FPosition.find(block);
        return found == FPosition.end() ? -1 : found->second;
    }

    // Adds delta to the count of block i and of its ancestors; a child
    // whose count leaves or reaches 0 enters or leaves its parent's set.
    void Count(std::vector<int32_t>& counts, std::vector<TOpenChildren>& open, std::size_t i,
               int32_t delta) {
        for (auto at = static_cast<int32_t>(i); at >= 0;
             at = FParent[static_cast<std::size_t>(at)]) {
            int32_t& n = counts[static_cast<std::size_t>(at)];
            int32_t parent = FParent[static_cast<std::size_t>(at)];
            if (parent >= 0 && n == 0 && delta > 0)
                open[static_cast<std::size_t>(parent)].insert(
                    FIndexInList[static_cast<std::size_t>(at)]);
            n += delta;
            if (parent >= 0 && n == 0)
                open[static_cast<std::size_t>(parent)].erase(
                    FIndexInList[static_cast<std::size_t>(at)]);
        }
    }

    // A block of the unit fed by a called block of its own list.
    void Qualify(std::size_t i) {
        if (!FTakesPart[i] || FQualified[i] || FBlocks[i]->IsEmitted()) return;
        FQualified[i] = true;
        Count(FQual, FOpenQual, i, +1);
    }

    void Call(std::size_t i) {
        TAlgoBlock* block = FBlocks[i];
        block->SetEmitted(true);
        (*FCall)(*block);
        Count(FLeft, FOpenLeft, i, -1);
        if (FQualified[i]) {
            FQualified[i] = false;
            Count(FQual, FOpenQual, i, -1);
        }
        for (std::size_t fed : FFed[i]) {
            if (!FTakesPart[fed] || FBlocks[fed]->IsEmitted() || --FWaiting[fed] != 0) continue;
            int32_t walk = FWalkBase;
            for (int32_t at : FFeeders[fed]) {
                int32_t feederWalk = FWalk[static_cast<std::size_t>(at)];
                if (feederWalk < 0) continue;
                walk = std::max(walk, feederWalk + (at > static_cast<int32_t>(fed) ? 1 : 0));
            }
            FReady.push({walk, static_cast<int32_t>(fed)});
        }
        for (std::size_t fed : FSiblingFed[i]) Qualify(fed);
    }

    // In every list of children the first child that may be called is
    // called; a child that may not is searched before its next sibling.
    // Children whose subtree holds nothing to call are passed over.
    bool SiblingWalk(int32_t block, bool forced) {
        TOpenChildren& open = (forced ? FOpenLeft : FOpenQual)[static_cast<std::size_t>(block)];
        const auto& children = FChildren[static_cast<std::size_t>(block)];
        bool called = false;
        for (auto next = open.begin(); next != open.end();) {
            int32_t place = *next;
            auto child = static_cast<std::size_t>(children[static_cast<std::size_t>(place)]);
            if (FTakesPart[child] && !FBlocks[child]->IsEmitted() &&
                (forced || FQualified[child])) {
                Call(child);
                called = true;
                break;
            }
            called = SiblingWalk(static_cast<int32_t>(child), forced) || called;
            next = open.upper_bound(place);
        }
        return called;
    }

    // The device at position 0, then its descendants in pre-order.
    std::vector<TAlgoBlock*> FBlocks;
    std::unordered_map<const TAlgoBlock*, int32_t> FPosition;
    std::vector<int32_t> FParent;
    std::vector<int32_t> FIndexInList;
    std::vector<std::vector<int32_t>> FChildren;
    std::vector<std::vector<int32_t>> FFeeders;         // distinct feeding blocks
    std::vector<std::vector<std::size_t>> FFed;         // blocks each one feeds
    std::vector<std::vector<std::size_t>> FSiblingFed;  // ... within its own list

    std::vector<bool> FTakesPart;
    std::vector<bool> FQualified;   // fed by a called block of its own list
    std::vector<int32_t> FWaiting;  // feeders not called yet
    std::vector<int32_t> FWalk;     // ready walk that called the block, -1 otherwise
    std::vector<int32_t> FLeft;     // uncalled blocks of the unit in the subtree
    std::vector<int32_t> FQual;     // qualified blocks in the subtree
    std::vector<TOpenChildren> FOpenLeft;
    std::vector<TOpenChildren> FOpenQual;
    int32_t FWalkBase = 0;
    std::priority_queue<TReadyItem, std::vector<TReadyItem>, std::greater<>> FReady;
    const std::function<void(TAlgoBlock&)>* FCall = nullptr;
};

class TGenerator {
  public:
    TGenerator(TAlgoBlock& device, TLibrary& library, const TLibInterface& face,
               TDeviceOutputs& outputs, const TDeviceLayout& layout)
        : FDevice(device), FLibrary(library), FFace(face), FOutputs(outputs), FLayout(layout) {
        FDefault = outputs.FilesOf(face.GetDefaultSource());
    }

    void Run() {
        WriteDirectives(TDirectivePlace::BEG);
        WriteHeaderInclusion();
        WriteHeadTexts();
        WriteVariables();
        WriteCells();
        WriteArrayBuffers();
        WriteStatics();
        WriteTimers();
        WritePulseWidthOutputs();
        FDefault->C->Stream() << "#define IS_SLAVE " << (FDevice.IsSlave() ? "true" : "false")
                              << "\n";
        WriteUnitTexts();
        FLibrary.ClearCalled();
        WriteUnits();
        Both("\n__global xdata char __RAMCheckByte;\n");
        WriteDirectives(TDirectivePlace::END);
    }

  private:
    std::ostream& C() { return FDefault->C->Stream(); }
    std::ostream& H() { return FDefault->H->Stream(); }

    // Declarations go to both files of the default pair alike.
    void Both(std::string_view text) {
        C() << text;
        H() << text;
    }

    void WriteDirectives(TDirectivePlace place) {
        for (auto& files : FOutputs.Files())
            for (const auto& directive : FFace.Directives()) {
                if (directive->Place() != place) continue;
                if (directive->GoesToC()) files.C->Stream() << directive->GetContain() << '\n';
                if (files.H && directive->GoesToH())
                    files.H->Stream() << directive->GetContain() << '\n';
            }
    }

    void WriteHeaderInclusion() {
        std::string line = "#include \"" + GetFileNamePart(FDefault->HPath) + "\"\n";
        for (auto& files : FOutputs.Files()) files.C->Stream() << line;
    }

    void WriteHeadTexts() {
        FLibrary.ClearWritten();
        for (auto& files : FOutputs.Files())
            if (files.Source->GetHead())
                FLibrary.WriteImplementation(files.Source->GetHead(), nullptr, files.C->Stream());
        for (std::ostream* out : {&C(), &H()}) {
            FLibrary.ClearWritten();
            if (FFace.GetHead()) FLibrary.WriteImplementation(FFace.GetHead(), nullptr, *out);
        }
    }

    void WriteVariables() {
        std::string text;
        for (const TArrayDecl& array : FLayout.Arrays) {
            const TParTypeInfo& type = TypeInfo(array.Type);
            char letter = ClassLetter(array.Class);
            std::string count = std::to_string(array.Count);
            text += std::string("__comment #define ") + type.CountName + letter + "\t" + count +
                    "\n__global xdata " + type.CType + " " + type.ArrayName + letter + "[" + count +
                    "] _at_ 0x" + Hex(array.Address) + ";\n";
        }
        text += "__comment #define _ALLTHESTATICS " + std::to_string(FLayout.StaticsTotal) +
                "\n__comment #define _ALLTHERETAINS " + std::to_string(FLayout.RetainsTotal) + "\n";
        Both(text);
    }

    void WriteCells() {
        std::string text;
        for (const TCellDecl& cells : FLayout.Cells) {
            const TParTypeInfo& type = TypeInfo(cells.Type);
            std::string count = std::to_string(cells.Count);
            text += std::string("__comment #define ") + type.CellCountName + "\t" + count +
                    "\n__global xdata " + type.CType + " " + type.CellArrayName + "[" + count +
                    "] _at_ 0x" + Hex(cells.Address) + ";\n";
        }
        Both(text);
    }

    // Buffer k must hold the k-th array of every block: its element count
    // and the elements.
    void WriteArrayBuffers() {
        std::vector<int32_t> sizes;
        ForEachBlock(FDevice, [&](TAlgoBlock& block) {
            const TLibInterface* face = block.GetEntryInterface();
            if (!face) return;
            std::size_t k = 0;
            for (const auto& declaration : face->Parameters()) {
                if (!IsArrayType(declaration->Type())) continue;
                int32_t count = 0;
                for (const auto& par : block.Pars())
                    if (par->GetName() && par->Name() == declaration->Name()) ++count;
                int32_t size = 1 + count * TypeSize(declaration->Type());
                if (k == sizes.size()) sizes.push_back(0);
                sizes[k] = std::max(sizes[k], size);
                ++k;
            }
        });
        std::string text;
        for (std::size_t k = 0; k < sizes.size() && sizes[k] > 0; ++k)
            text += "__global xdata unsigned char _ARR" + std::to_string(k) + "[" +
                    std::to_string(sizes[k]) + "];\n";
        Both(text);
    }

    void WriteStatics() {
        std::string text;
        ForEachBlock(FDevice, [&](TAlgoBlock& block) {
            const TLibInterface* face = block.GetEntryInterface();
            if (!face) return;
            for (const auto& stat : face->Statics()) {
                // A text has no C type of its own; the function sees it
                // through a pointer.
                const char* ctype = TypeInfo(stat->Type()).CType;
                text += std::string("__global xdata ") + (ctype ? ctype : "char *") + " X" +
                        std::to_string(block.GetID()) + "_" + std::string(stat->Name()) + ";\n";
            }
        });
        Both(text);
    }

    void WriteTimers() {
        if (FLayout.TimerCount <= 0) return;
        std::string count = std::to_string(FLayout.TimerCount);
        std::string address = Hex(FLayout.TimerAddress);
        Both("__comment #define _TimesCount " + count + "\n__comment #define AddrTimerStruct 0x" +
             address + "\n__global xdata struct Timers ReserveTimeStructs[" + count + "] _at_ 0x" +
             address + ";\n");
    }

    void WritePulseWidthOutputs() {
        uint32_t pwm = 0;
        uint32_t pwm2 = 0;
        for (const auto& terminal : FDevice.Terminals()) {
            const TPars* par = terminal->GetPar();
            const TPars* source = par ? par->FirstSource() : nullptr;
            int32_t index = terminal->GetIndex();
            if (terminal->Kind() != TTerminalKind::DO || !source || index < 0) continue;
            // A channel beyond the mask has no bit to set.
            if (source->Type() == TLibParType::PWM && index % 2 == 0 && index / 2 < 32)
                pwm |= 1u << (index / 2);
            if (source->Type() == TLibParType::PWM2) pwm2 |= 1u << (index % 32);
        }
        FDevice.SetPwmMask(static_cast<int32_t>(pwm));
        FDevice.SetPwm2Mask(static_cast<int32_t>(pwm2));
        int channels = CountLowBits(pwm);
        if (channels <= 0) return;
        std::string count = std::to_string(channels);
        Both("__comment #define PWMsCount " + count +
             "\n__global xdata struct TPWMConfig PWMConfigs[" + count + "];\n");
    }

    struct TUnitFile {
        const TProgUnit* Unit;
        std::ostream* Out;
    };

    std::vector<TUnitFile> UnitFiles() {
        std::vector<TUnitFile> units;
        for (const auto& unit : FFace.ProgUnits())
            if (TSourceFiles* files = FOutputs.FilesOf(unit->GetSource()))
                units.push_back({unit.get(), &files->C->Stream()});
        return units;
    }

    // The texts of the functions, each in the file of its unit. A block's
    // texts come in its first unit's turn, then its children's; its other
    // units follow its whole subtree: visiting the children again in a later
    // unit's turn could write nothing new, since every text of their
    // subtree was already offered under every unit.
    void WriteUnitTexts() {
        std::vector<TUnitFile> units = UnitFiles();
        if (units.empty()) return;
        std::function<void(TAlgoBlock&)> visit = [&](TAlgoBlock& block) {
            auto write = [&](const TUnitFile& unit) {
                if (block.IsFunction())
                    FLibrary.WriteImplementation(block.GetFunction(), unit.Unit->GetName(),
                                                 *unit.Out);
            };
            write(units.front());
            for (const auto& child : block.Blocks()) visit(*child);
            for (std::size_t u = 1; u < units.size(); ++u) write(units[u]);
        };
        visit(FDevice);
    }

    void WriteUnits() {
        TCallOrder order(FDevice);
        for (const TUnitFile& unit : UnitFiles()) {
            std::ostream& out = *unit.Out;
            FLibrary.WriteImplementation(unit.Unit->GetBegin(), nullptr, out);
            order.CallUnit(unit.Unit->GetName(),
                           [&](TAlgoBlock& block) { WriteBlockCall(out, block); });
            ForEachBlock(FDevice, [&](TAlgoBlock& block) {
                FLibrary.WriteIndependentCalls(block.GetFunction(), out, unit.Unit->GetName());
            });
            if (unit.Unit->HasDirectCopy()) WriteDirectCopies(out, FDevice);
            FLibrary.WriteImplementation(unit.Unit->GetEnd(), nullptr, out);
        }
    }

    TAlgoBlock& FDevice;
    TLibrary& FLibrary;
    const TLibInterface& FFace;
    TDeviceOutputs& FOutputs;
    const TDeviceLayout& FLayout;
    TSourceFiles* FDefault = nullptr;
};

}  // namespace

TResult WriteDeviceSources(TRunOutputs& runOutputs, TAlgoBlock& device, std::size_t n,
                           TLibrary& library, const std::string& prefix) {
    const TLibInterface* face = device.GetEntryInterface();
    if (!face) return TResult::Success();
    TDeviceOutputs outputs(runOutputs);
    if (auto opened = outputs.Open(*face, prefix, n); !opened.Ok()) return opened;
    // Only the device type named by FUNCTION generates, and only into the
    // files opened for it.
    const TLibraryItem* type = library.FindEntry(device.GetFunction(), TLibList::Devices);
    if (type && type->GetInterface() == face && face->GetDefaultSource()) {
        if (!device.GetLayout()) LayOutDevice(device, *face);
        TGenerator(device, library, *face, outputs, *device.GetLayout()).Run();
    }
    return outputs.Close();
}
