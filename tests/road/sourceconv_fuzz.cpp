// Fuzz target: the conversion of generated and library C texts. The first
// byte chooses C file or header and whether a known fixed address applies.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/sdcc-stage/sourceconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const TSourceKind kind = (data[0] & 1) ? TSourceKind::Header : TSourceKind::CFile;
    const TFixedAddresses known =
        (data[0] & 2) ? TFixedAddresses{{"DI", "0x100"}} : TFixedAddresses{};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TConvertResult result = ConvertToSdcc(text, kind, known);
    if (result.Ok && result.Text.size() > 64 * (text.size() + 1)) __builtin_trap();
    return 0;
}
