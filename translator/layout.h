#pragma once

#include <cstdint>
#include <vector>

#include "translator/partype.h"

class TAlgoBlock;
class TPars;
class TTerminal;
class TLibInterface;
class TLibrary;

// One array of variables of a device: every placed parameter of one class
// and type, in the order the arrays are declared.
struct TArrayDecl {
    TMemoryClass Class;
    TLibParType Type;
    int32_t Count;
    int32_t Address;
};

// One array of cells: copies of remote parameters of one base type.
struct TCellDecl {
    TLibParType Type;
    int32_t Count;
    int32_t Address;
};

// Where a device's variables, cells and timers lie in external RAM. Made by
// LayOutDevice for a device whose program is generated; the code generator
// declares what it lists, the tables and the configuration read the sizes.
struct TDeviceLayout {
    int32_t TempLoc = 0;
    int32_t SavedLoc = 0;
    int32_t ClockLoc = 0;
    int32_t ZFTemp = 0;
    int32_t ZFSaved = 0;

    std::vector<TArrayDecl> Arrays;
    std::vector<TCellDecl> Cells;
    int32_t StaticsTotal = 0;  // bytes of class P
    int32_t RetainsTotal = 0;  // bytes of class R

    // The temporary counter after the cells: the end of the temporary span.
    int32_t TempSpanEnd = 0;
    int32_t TimerCount = 0;
    int32_t TimerAddress = 0;

    // The counters after everything was placed (timers included).
    int32_t TempCounter = 0;
    int32_t SavedCounter = 0;
    int32_t ClockCounter = 0;

    int32_t TempSize() const { return Span(TempLoc, TempCounter); }
    int32_t SavedSize() const { return Span(SavedLoc, SavedCounter); }
    int32_t ClockSize() const { return Span(ClockLoc, ClockCounter); }

  private:
    // Counters wrap as 32-bit values; so does their distance.
    static int32_t Span(int32_t from, int32_t to) {
        return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    }
};

// Bytes one timer takes in the timer block.
constexpr int32_t kTimerSize = 5;

// Puts a parameter on its terminal's channel: the channel number becomes its
// I/O index and, for a channel 0 or above, its address lies in the input or
// output area of the terminal's kind.
void PlaceOnTerminal(TPars& par, const TTerminal& terminal, const TLibInterface& face);

// Moves alarm-list outputs from class O to A, drops session-list entries
// of settable (P) parameters, and moves session-list outputs from O to S.
// Nothing for a device without entry, interface or the named list.
void AdjustDeviceClasses(TAlgoBlock& device);

// The interface whose layout applies to the device: that of the device entry
// named by its FUNCTION, when it has a default source; nullptr otherwise,
// and the device then gets no program and no addresses.
const TLibInterface* GeneratedInterface(const TAlgoBlock& device, const TLibrary& library);

// Places every variable, cell and timer of the device and stores the result
// in the device block. Parameters that qualify for no array keep no
// address.
void LayOutDevice(TAlgoBlock& device, const TLibInterface& face);
