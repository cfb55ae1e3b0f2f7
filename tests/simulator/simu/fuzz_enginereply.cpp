// The engine's replies as the link reads them: tokens, GET words and step
// documents in any order and any bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "simulator/simu/simu.h"

using namespace simu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    bool word = false;
    for (int replies = 0; replies < 64 && in.rdbuf()->in_avail() > 0; ++replies) {
        TEngineToken token = ReadReplyToken(in);
        if (token == etNone && in.rdbuf()->in_avail() <= 0) break;
        if (token != etSuc) continue;
        // Successes alternate between a GET's word and a step's document.
        word = !word;
        if (word) {
            std::string text;
            if (ReadReplyWord(in, &text)) {
                if (text.size() > kReplyWordLimit) __builtin_trap();
                RebuildClockText(text.c_str(), ':');
            }
        } else {
            in.clear();
            ReadModel(in);
        }
    }
    return 0;
}
