// The editor's settings readers on any bytes: the folder settings, the user
// library folders, and the language list, ports and compile settings from
// the XML reader's tree.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "editor/settings/dirsconf.h"
#include "editor/settings/httpconfig.h"
#include "editor/settings/languages.h"
#include "editor/settings/portability.h"
#include "xml/xmlreader.h"

namespace {

template <class T>
void ReadInto(const TXMLElement* root) {
    T* object = T::Create();
    object->ReadElement(root);
    T::Free(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    TProjDirConf conf;
    ParseProjDirConf(bytes, conf);
    ParseUserDirs(bytes);
    std::istringstream in(bytes);
    if (TXMLElement* root = TXMLElement::Read(in)) {
        ReadInto<TLanguages>(root);
        ReadInto<TPortability>(root);
        ReadInto<THTTPConfig>(root);
        TXMLElement::Free(root);
    }
    return 0;
}
