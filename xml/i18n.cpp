/*
 * Holds the loaded language table and answers lookups from it, falling back to the text itself.
 */
#include "xml/i18n.h"

#include <memory>

#include "xml/xmlreader.h"

TI18N I18N;

bool TI18N::Load(const char* fileName) {
    Clear();
    if (!fileName) return false;
    std::unique_ptr<TXMLElement> root(TXMLElement::ReadFile(fileName));
    if (!root) return false;
    FTable = THash::Create();
    // A table that failed to read is dropped whole, so FTable alone tells whether loading
    // succeeded.
    if (!FTable->ReadElement(root.get())) Clear();
    return FTable != nullptr;
}

void TI18N::Clear() {
    THash::Free(FTable);
    FTable = nullptr;
}

std::string TI18N::Translate(const char* text) const {
    if (!text) return std::string();
    if (FRecorder) FRecorder(text);
    const char* translation = FTable ? FTable->Lookup(text) : nullptr;
    return translation ? translation : text;
}
