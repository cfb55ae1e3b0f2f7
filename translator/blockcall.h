#pragma once

#include <ostream>

class TAlgoBlock;
class TPars;

// The constant a parameter passes: "0" without a parsed value, else its
// value as a C literal of its type (TIME and DATE words with "0x"). Texts
// that are no literal of the type are written as the value they parsed to,
// and a STRING is escaped for a place between double quotes, so no value
// text can put anything but one literal into the program.
void WriteConstant(std::ostream& out, const TPars& par);

// The expression that passes a parameter to its function: the variable of
// the parameter (or of its source), its constant, or the blank of its type
// for an output that nobody reads.
void WriteValue(std::ostream& out, const TPars& par);

// One block's call of its library function with everything around it:
// statics loaded and stored, the served channels set and restored, array
// buffers filled and emptied, results copied onto output channels. Writes
// nothing for a block whose entry has no interface.
void WriteBlockCall(std::ostream& out, const TAlgoBlock& block);

// The copies a unit with the DIRECTCOPY option makes onto the device's own
// output channels.
void WriteDirectCopies(std::ostream& out, const TAlgoBlock& device);
