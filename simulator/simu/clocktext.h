#pragma once

#include <string>

namespace simu {

// The engine and the controllers give a TIME or DATE as bare digits; the
// window shows hh:mm and dd/mm. Five characters from the end of text: the
// last two, separator, the two before them (a separator already standing
// there is passed over), "0" where text runs out. "930" with ':' gives
// "09:30", "12:30" stays, "" and nullptr give "00:00".
std::string RebuildClockText(const char* text, char separator);

}  // namespace simu
