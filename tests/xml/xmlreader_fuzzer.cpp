// Feeds arbitrary bytes to the XML reader, whole and through sources that
// fill their buffers a few bytes at a time, which must read alike; maps what
// reads onto objects of every field kind, and checks that what the writer
// makes of them reads back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/xml/xmlsources.h"
#include "xml/hash.h"
#include "xml/xmlreader.h"

namespace {

class TEveryKind : public TXMLParent {
  public:
    static TEveryKind* Create() { return Make<TEveryKind>(); }
    static void Free(TEveryKind* object) { delete object; }
    void DefineFields() override {
        const TXMLFieldDesc rows[] = {
            FieldBool("FLAG", 'B', &FFlag),
            FieldObjectList<TEveryKind>("ITEM", 'T', &FItems),
            FieldFloat("REAL", 'F', &FReal),
            FieldInt("NUMBER", 'I', &FNumber),
            FieldString("TEXT", 'S', &FText),
            FieldHex("CODE", 'X', &FCode),
            FieldStringList("LINE", 'L', &FLines),
            FieldObjectList<THash>("HASH", '?', &FHashes),
        };
        RegisterFields(rows);
    }

    bool FFlag = false;
    TPtrList FItems;
    float FReal = 0;
    int32_t FNumber = 0;
    TOwnedString FText;
    int32_t FCode = 0;
    TPtrList FLines;
    TPtrList FHashes;
};

// Escaping can make a text that read within the limits too long to read
// again; such a document may fail, any other must not.
bool WithinLimits(const std::string& document) {
    size_t run = 0;
    for (char c : document) {
        run = c == '<' ? 0 : run + 1;
        if (run >= kXMLTagLimit) return false;
    }
    return true;
}

void MapAndRoundTrip(const TXMLElement* root) {
    TEveryKind* object = TEveryKind::Create();
    if (object->ReadElement(root)) {
        std::ostringstream out;
        object->WriteXml(out);
        std::istringstream in(out.str());
        TXMLElement* again = TXMLElement::Read(in);
        if (!again && WithinLimits(out.str())) std::abort();
        TEveryKind* copy = TEveryKind::Create();
        if (again && !copy->ReadElement(again)) std::abort();
        TEveryKind::Free(copy);
        TXMLElement::Free(again);
    }
    TEveryKind::Free(object);

    THash* hash = THash::Create();
    hash->SetCaseSensitive(false);
    if (hash->ReadElement(root)) hash->Lookup("a");
    THash::Free(hash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    TChunkBuf chunks(text, 1 + size % 17);
    std::istream chunked(&chunks);
    TPeekThenFillBuf filling(text, 1 + size % 5);
    std::istream filled(&filling);
    // Documents back to back, as on a pipe.
    // A failure is told alike too, with its place.
    for (int i = 0; i < 4; ++i) {
        TXMLReadError error;
        TXMLElement* root = TXMLElement::Read(in, nullptr, &error);
        const std::string tree = root ? Dump(root) : error.Message("x");
        for (std::istream* other : {&chunked, &filled}) {
            TXMLElement* again = TXMLElement::Read(*other, nullptr, &error);
            if ((again ? Dump(again) : error.Message("x")) != tree) std::abort();
            TXMLElement::Free(again);
        }
        if (!root) break;
        MapAndRoundTrip(root);
        TXMLElement::Free(root);
    }
    std::istringstream tags(text);
    TXMLTag::Free(TXMLTag::ReadSkippingComments(tags));
    return 0;
}
