// The library description and interface file readers: one document mapped
// both ways, then the include walks over what the description gave.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "translator/library.h"
#include "translator/readreport.h"
#include "xml/xmlreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                              &TXMLElement::Free);
    if (!root) return 0;

    {
        std::unique_ptr<TLibInterface> face(TLibInterface::Create());
        TReadReport report;
        if (face->ReadElement(root.get())) {
            face->Portable("D");
            face->IsSpecialList("L");
            face->GetLink();
        }
    }

    std::unique_ptr<TLibrary> library;
    // Interface files are looked for in a folder that does not exist.
    if (!TLibrary::FromElement(root.get(), "/nonexistent/", library).Ok()) return 0;
    for (const auto& item : library->Items()) library->MarkUsed(item.get());
    library->LoadInterfaces(TLibList::Functions);
    library->LoadInterfaces(TLibList::Devices);
    std::ostringstream out;
    for (const auto& item : library->Items()) {
        library->ClearWritten();
        library->WriteImplementation(item->GetName(), nullptr, out);
        library->WriteIndependentCalls(item->GetName(), out, "M");
    }
    return 0;
}
