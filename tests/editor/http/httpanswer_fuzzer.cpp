// The compile server's answer, from any bytes: the first byte chooses where
// the rest is cut in two, as two receives would bring it. The reader must
// never fail in any way but by saying the answer is broken, and a body it
// hands on must never be longer than what came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "editor/http/httpanswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    std::size_t body = 0;
    THttpAnswer answer([&](const char*, std::size_t n) {
        body += n;
        return true;
    });
    const std::size_t first = cut < length ? cut : length;
    if (answer.Feed(bytes, first) && answer.Feed(bytes + first, length - first)) answer.Close();
    if (body > length) std::abort();
    return 0;
}
