/*
 * Fills a fixed five-character text from its right end, so short input keeps zeros on the left and
 * long input loses its leading characters.
 */
#include "simulator/simu/clocktext.h"

#include <cstring>

namespace simu {

std::string RebuildClockText(const char* text, char separator) {
    std::string result = "00?00";
    result[2] = separator;
    if (!text) return result;
    size_t left = std::strlen(text);
    auto take = [&](size_t position) {
        if (left > 0) result[position] = text[--left];
    };
    take(4);
    take(3);
    if (left > 0 && text[left - 1] == separator) --left;
    take(1);
    take(0);
    return result;
}

}  // namespace simu
