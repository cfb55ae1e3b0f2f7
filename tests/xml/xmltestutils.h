// What several XML library tests need: reading a document into a fresh
// mapped object; their scratch folders come from the shared test support.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/runprogram.h"
#include "xml/xmlreader.h"

template <class T>
using TObjectPtr = std::unique_ptr<T, void (*)(T*)>;

// A fresh T filled from the document; nullptr when the document or the
// mapping fails.
template <class T>
TObjectPtr<T> ReadObject(const std::string& document) {
    std::istringstream in(document);
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                              TXMLElement::Free);
    TObjectPtr<T> object(T::Create(), T::Free);
    if (!root || !object->ReadElement(root.get())) return TObjectPtr<T>(nullptr, T::Free);
    return object;
}
