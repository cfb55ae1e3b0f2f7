/*
 * Holds the fixed table that tells the engine how to call each block function, and the lookups
 * over it. A block's name leads through FindBlockKind to its row, the row's library to a file name
 * through SimLibraryFile, and each slot letter to a value kind through SlotKindOf. The row for
 * FILTER, for example, says two float inputs, one float output and, by its -1, an export that
 * takes no state pointer. A row's letters must follow the export's own slot order, since they are
 * what describes its slots.
 */
#include "tools/sim/simblocks.h"

#include <algorithm>
#include <string>

namespace {

// Slot letters: F float, I integer, B flag, T time, D date, A table.
const TBlockKind kKinds[] = {
    // Dynamic and non-linear blocks.
    {"FILTER", slMopleth, "_FILTER_SIM", "FF", "F", -1},
    {"FILTERF", slMopleth, "_FILTERF_SIM", "FFB", "F", -1},
    {"GAIN", slMopleth, "_GAIN_SIM", "FF", "F", -1},
    {"INTEGRATOR", slMopleth, "_INTEGRATOR_SIM", "FB", "F", 1},
    {"INTEGRATOR2", slMopleth, "_INTEGRATOR2_SIM", "FFFBB", "F", 1},
    {"DIFIDEAL", slMopleth, "_DIFIDEAL_SIM", "F", "F", 1},
    {"LAG2", slMopleth, "_LAG2_SIM", "FFF", "F", 2},
    {"TIMEDELAY", slMopleth, "_TIMEDELAY_SIM", "FF", "F", 1},
    // These two are exported under their C++ names only.
    {"DEADZONE", slMopleth, "_Z13_DEADZONE_SIMPvS_S_", "FF", "F", 0},
    {"SATURATION", slMopleth, "_Z15_SATURATION_SIMPvS_S_", "FFF", "F", 0},
    // Controllers.
    {"PID", slMopleth, "_PID_SIM", "FBFFFFFF", "F", 5},
    {"PID_V", slMopleth, "_PID_V_SIM", "FBFFFFFF", "FFFF", 5},
    {"PID2", slMopleth, "_PID2_SIM", "FBFFFFFFBF", "FF", 5},
    {"PID2_V", slMopleth, "_PID2_V_SIM", "FBFFFFFFBF", "FFFFF", 5},
    {"PID2AOOVR", slMopleth, "_PID2AOOVR", "FBFFFFFFBF", "FF", 5},
    {"IREG", slMopleth, "_IREG_SIM", "FBFFFFF", "F", 2},
    {"PILOOP", slMopleth, "_PILOOP_SIM", "FBFFBF", "F", 3},
    {"PDDP", slMopleth, "_PDDP_SIM", "FBFFF", "F", 3},
    {"PDDP_V", slMopleth, "_PDDP_V_SIM", "FBFFF", "FFFF", 3},
    // Step controllers.
    {"PDDP_S", slMopleth, "_PDDP_S", "FBBFFF", "FF", 5},
    {"PD_S", slMopleth, "_PD_S", "FBBFF", "FF", 3},
    {"PIDP", slMopleth, "_PIDP_SIM", "FBBBFFFFFF", "BB", 5},
    {"PIDP_V", slMopleth, "_PIDP_V_SIM", "FBBBFFFFFF", "BBFFF", 5},
    {"PIP", slMopleth, "_PIP_SIM", "FBBBFFFF", "BB", 4},
    // Setpoints, schedules and calendars.
    {"HEATINGPLAN", slQuivane, "_HEATINGPLAN_SIM", "FFFFFFF", "F", -1},
    {"STRAIGHTWATERCORR", slQuivane, "_STRAIGHTWATERCORR_SIM", "FFFBF", "FB", 1},
    {"OSS", slQuivane, "_OSS_SIM", "FFFFTT", "BBB", 3},
    {"RATE", slQuivane, "_RATE_SIM", "FFFFB", "F", 3},
    {"PREACT", slQuivane, "_PREACT_SIM", "TITI", "B", -1},
    {"SPCORRECTCALENDAR", slQuivane, "_SPCORRECTCALENDAR_SIM", "FFBFFTTTFF", "F", -1},
    {"SPDAYCORRECTION", slQuivane, "_SPDAYCORRECTION_SIM", "FFFI", "FB", -1},
    {"PROGRAM", slQuivane, "_PROGRAM_SIM", "AAIBBFBI", "FBIFFI", 4},
    {"SETBOOL", slQuivane, "_SETBOOL_SIM", "B", "B", -1},
    {"SETAN", slQuivane, "_SETAN_SIM", "F", "F", -1},
    {"SETINT", slQuivane, "_SETINT_SIM", "I", "I", -1},
    {"SETTIME", slQuivane, "_SETTIME_SIM", "T", "T", -1},
    {"SETDATE", slQuivane, "_SETDATE_SIM", "D", "D", -1},
    {"DAILYSET", slQuivane, "_DAILYSET_SIM", "TT", "B", -1},
    {"WEEKLYSET", slQuivane, "_WEEKLYSET_SIM", "I", "B", -1},
    {"WKTIMESET", slQuivane, "_WKTIMESET_SIM", "ITT", "B", -1},
    {"DATESET", slQuivane, "_DATESET_SIM", "TDTD", "B", -1},
    {"BUTTON", slQuivane, "_BUTTON_SIM", "B", "B", -1},
    {"STATVARA", slQuivane, "_STATVARA_SIM", "FBF", "F", -1},
    {"STATVARB", slQuivane, "_STATVARB_SIM", "BBB", "B", -1},
    {"STATVARI", slQuivane, "_STATVARI_SIM", "IBI", "I", -1},
    // Pulse-width output.
    {"PULSESFLUS", slBrantol, "_PULSESFLUS_SIM", "BFF", "B", 2},
};

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators can point here
// when a library is added. The empty string is reached only by a value outside the enumeration.
const char* SimLibraryFile(TSimLibrary library) {
    switch (library) {
        case slMopleth: return "mopleth.so";
        case slQuivane: return "quivane.so";
        case slBrantol: return "brantol.so";
    }
    return "";
}

// F has no case of its own: it falls to the default, as does any letter not listed. A new slot
// kind therefore needs its case here, or its slots would be taken for floats.
TSlotKind SlotKindOf(char letter) {
    switch (letter) {
        case 'I': return skInt;
        case 'B': return skFlag;
        case 'T': return skTime;
        case 'D': return skDate;
        case 'A': return skTable;
        default: return skFloat;
    }
}

// Searches the table from the top for a whole-name match, so "pid2" finds PID2 and not PID. The
// result points into the static table: it stays valid for the whole run and the caller must not
// free it.
const TBlockKind* FindBlockKind(std::string_view name) {
    std::string upper(name);
    // ASCII only: a code page's letters never name a block function.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    // Only the searched name is upper-cased, so a row whose Name held a lower-case letter could
    // never be found. Were a name listed twice, the first row would win.
    for (const TBlockKind& kind : kKinds)
        if (upper == kind.Name) return &kind;
    return nullptr;
}

// Together the two pointers form a half-open range: the end lies one past the last row and must
// not be read.
const TBlockKind* BlockKindsBegin() { return std::begin(kKinds); }
const TBlockKind* BlockKindsEnd() { return std::end(kKinds); }
