// Feeds arbitrary bytes as a name read from disk, under each code page: a
// name that converts must come back as the same bytes, one that does not
// must say which character stopped it, and the text shown for it never
// grows past the name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xml/codepage.h"
#include "xml/pathname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    for (int32_t codePage : {1250, 1251, 1252}) {
        SetCodePage(codePage);
        std::string text;
        const bool whole = PathToText(path, text);
        const std::string foreign = FirstForeignCharacter(path);
        if (whole == !foreign.empty()) std::abort();
        if (whole && (TextToPath(text) != path || ShownPath(path) != text)) std::abort();
        if (!whole && path.find(foreign) == std::string_view::npos) std::abort();
        if (ShownPath(path).size() > path.size()) std::abort();
    }
    return 0;
}
