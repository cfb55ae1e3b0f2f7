/*
 * Decides where the data of each device lies in memory. A parameter on a terminal takes its
 * address from the channel number and the base of that kind's area; variables take theirs from
 * three running counters for temporary, saved and clock memory. LayOutDevice places variables
 * first, then cells and timers behind them in temporary memory, and hands the finished layout to
 * the device. The class adjustment has to come before the layout, because the class selects both
 * the array and the counter.
 */
#include "translator/layout.h"

#include <array>

#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/project.h"

namespace {

// Addresses come from library values and counts of the export; they wrap
// like the 32-bit counters they are instead of overflowing. Only their low
// 16 bits reach the tables, and the uniter checks sizes against the map.
int32_t Offset(int64_t base, int64_t size, int64_t n) {
    // The sum is formed in 64 bits and then cut to 32: base 100, size 2, n 3 gives 106, while base
    // 2147483647, size 1, n 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(base + size * n)));
}

}  // namespace

void PlaceOnTerminal(TPars& par, const TTerminal& terminal, const TLibInterface& face) {
    int32_t base = 0;
    switch (terminal.Kind()) {
        case TTerminalKind::DI:
            base = face.GetDILoc();
            break;
        case TTerminalKind::DO:
            base = face.GetDOLoc();
            break;
        case TTerminalKind::AI:
            base = face.GetAILoc();
            break;
        case TTerminalKind::AO:
            base = face.GetAOLoc();
            break;
    }
    // The index is recorded even when negative; the address is then left as it was. With base
    // 0x100 and a type of 2 bytes, channel 3 lies at 0x106.
    par.SetIOIndex(terminal.GetIndex());
    if (terminal.GetIndex() >= 0)
        par.SetAddress(Offset(base, TypeSize(par.Type()), terminal.GetIndex()));
}

void AdjustDeviceClasses(TAlgoBlock& device) {
    const TLibInterface* face = device.GetEntryInterface();
    if (!face) return;
    // The alarm list goes first: an output on both lists leaves class O here, so the session pass
    // below no longer matches it and it stays in class A.
    if (TParList* alarms = device.FindList(face->GetAlarmList()))
        for (const auto& entry : alarms->Items())
            if (entry->GetPar()->Class() == TMemoryClass::O)
                entry->GetPar()->SetClass(TMemoryClass::A);
    if (TParList* session = device.FindList(face->GetSessionList())) {
        // Settable values are not exchanged in sessions.
        session->Items().RemoveIf(
            [](const TListItem* entry) { return entry->GetPar()->Class() == TMemoryClass::P; });
        for (const auto& entry : session->Items())
            if (entry->GetPar()->Class() == TMemoryClass::O)
                entry->GetPar()->SetClass(TMemoryClass::S);
    }
}

const TLibInterface* GeneratedInterface(const TAlgoBlock& device, const TLibrary& library) {
    const TLibraryItem* entry = library.FindEntry(device.GetFunction(), TLibList::Devices);
    const TLibInterface* face = entry ? entry->GetInterface() : nullptr;
    return face && face->GetDefaultSource() ? face : nullptr;
}

namespace {

// A parameter gets a variable when something can read or write it: not a
// constant, passed to or returned by its function, and, for an output,
// read by a link or a list or put on a channel.
bool NeedsVariable(const TPars& par) {
    // The class test also protects LayOutDevice, which dereferences the class of each parameter
    // accepted here.
    if (!par.HasClass() || par.IsConst() || !(par.IsTake() || par.IsRet())) return false;
    // The type indexes a bucket array of kVariableTypeCount elements, so a higher type must not
    // get through.
    if (static_cast<int>(par.Type()) >= kVariableTypeCount) return false;
    return !(par.IsOutput() && par.IsUnusedOutput() && !par.GetIOIndex());
}

}  // namespace

void LayOutDevice(TAlgoBlock& device, const TLibInterface& face) {
    auto layout = std::make_unique<TDeviceLayout>();
    layout->TempLoc = face.GetTempLoc();
    layout->SavedLoc = face.GetSavedLoc();
    layout->ClockLoc = face.GetClockLoc();
    layout->ZFTemp = face.GetZFTemp();
    layout->ZFSaved = face.GetZFSaved();
    // The order temporary, saved, clock has to match the values of TMemoryArea, which index this
    // array below.
    std::array<int32_t, 3> counters = {layout->TempLoc, layout->SavedLoc, layout->ClockLoc};

    // One walk sorts the parameters by class and type in pre-order, which is
    // the order a walk per class and type would meet them.
    std::array<std::array<std::vector<TPars*>, kVariableTypeCount>, kMemoryClassCount> buckets;
    ForEachBlock(device, [&](TAlgoBlock& block) {
        if (&block == &device || !block.IsFunction() || !block.GetEntry()) return;
        for (const auto& par : block.Pars())
            if (NeedsVariable(*par))
                buckets[static_cast<std::size_t>(*par->Class())]
                       [static_cast<std::size_t>(par->Type())]
                           .push_back(par.get());
    });
    for (int c = 0; c < kMemoryClassCount; ++c) {
        auto cls = static_cast<TMemoryClass>(c);
        // Classes of the same area share one counter, so each continues where the previous one
        // ended.
        int32_t& counter = counters[static_cast<std::size_t>(ClassArea(cls))];
        for (int t = 0; t < kVariableTypeCount; ++t) {
            auto type = static_cast<TLibParType>(t);
            int32_t size = TypeSize(type);
            int32_t n = 0;
            // Place needs n before it is incremented. With the counter at 100 and a size of 2,
            // three parameters get 100, 102 and 104, and the counter then moves to 106.
            for (TPars* par : buckets[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)])
                par->Place(n, Offset(counter, size, n)), ++n;
            if (n == 0) continue;
            // Recorded before the counter moves, because the array's address is that of its first
            // element.
            layout->Arrays.push_back({cls, type, n, counter});
            counter = Offset(counter, size, n);
            if (cls == TMemoryClass::P)
                layout->StaticsTotal = Offset(layout->StaticsTotal, size, n);
            if (cls == TMemoryClass::R)
                layout->RetainsTotal = Offset(layout->RetainsTotal, size, n);
        }
    }

    int32_t& temp = counters[static_cast<std::size_t>(TMemoryArea::Temporary)];
    for (int t = 0; t <= static_cast<int>(TLibParType::PWM2); ++t) {
        auto type = static_cast<TLibParType>(t);
        int32_t size = TypeSize(type);
        int32_t n = 0;
        // The plain type comes first and its array counterpart, BOOLARR higher, second; n runs on
        // across both, so they form one block of cells. Each remote list entry gets its own cell,
        // even when two lists name the same parameter.
        for (int variant : {t, t + static_cast<int>(TLibParType::BOOLARR)})
            for (const auto& list : device.Lists())
                for (const auto& entry : list->Items())
                    if (entry->IsRemote() && static_cast<int>(entry->GetPar()->Type()) == variant)
                        entry->PlaceCell(Offset(temp, size, n++));
        if (n == 0) continue;
        layout->Cells.push_back({type, n, temp});
        temp = Offset(temp, size, n);
    }
    // Taken before the timers are added, so the span covers variables and cells only.
    layout->TempSpanEnd = temp;

    // Unlike the walk for variables, this one includes the device block itself. Offset with size 1
    // serves as a wrapping addition.
    ForEachBlock(device, [&](TAlgoBlock& block) {
        if (const TLibInterface* own = block.GetEntryInterface())
            layout->TimerCount = Offset(layout->TimerCount, 1, own->GetTimesCount());
    });
    // Timers follow the last cell: 4 timers of kTimerSize 5 move the temporary counter on by 20.
    layout->TimerAddress = temp;
    temp = Offset(temp, kTimerSize, layout->TimerCount);

    layout->TempCounter = counters[0];
    layout->SavedCounter = counters[1];
    layout->ClockCounter = counters[2];
    device.SetLayout(std::move(layout));
}

// Has to run before LayOutDevices: a class changed afterwards would leave the variable in the
// array and area of its old class.
void TProject::PrepareDevices() {
    for (TAlgoBlock* device : FDevices) AdjustDeviceClasses(*device);
}

void TProject::LayOutDevices() {
    for (TAlgoBlock* device : FDevices)
        if (const TLibInterface* face = GeneratedInterface(*device, *FLibrary))
            LayOutDevice(*device, *face);
}
