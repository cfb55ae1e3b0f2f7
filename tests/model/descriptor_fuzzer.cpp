// Feeds arbitrary bytes to the block and folder description readers; no
// input may crash, leak or read outside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/folder.h"
#include "model/libfunction.h"

namespace {

// Pictures without the file system: a name ending in ".svg" loads.
class TNamePictureLoader final : public TPictureLoader {
  public:
    TPictureHandle Load(const std::string& path) override {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".svg") != 0) return nullptr;
        return std::make_shared<TPicture>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TLibFunction item;
    if (item.LoadFromText(text)) {
        item.GetBlockHeight();
        item.GetFullCaption();
    }
    TNamePictureLoader loader;
    TFolder folder("lib", false);
    folder.LoadFromText(text, loader);
    return 0;
}
