/*
 * Reads a parameter's identity and value, and rewrites the value in place for display. The type
 * and the decimals come from the watch item, since the parameter itself stores neither.
 */
#include "simulator/simu/pars.h"

#include <charconv>
#include <cstring>

#include "simulator/simu/listitem.h"

namespace simu {

void TPars::DefineFields() {
    const TXMLFieldDesc fields[] = {
        FieldInt("ID", 'I', &FID),
        FieldString("VALUE", 'V', &FValue),
    };
    RegisterFields(fields);
}

void TPars::FormatValue(const TListItem& item) {
    // This points into the text FValue owns, so each case must be done with it before Assign
    // replaces that text.
    const char* value = FValue.Get();
    if (!value) return;
    switch (item.GetTypeCode()) {
        case ptBool:
            // Any other text, "0" and "1" among them, stays as it is, which makes a second call
            // harmless.
            if (std::strcmp(value, "FALSE") == 0)
                FValue.Assign("0");
            else if (std::strcmp(value, "TRUE") == 0)
                FValue.Assign("1");
            break;
        case ptInt:
            break;
        case ptFloat: {
            // Exports may carry the editor's decimal comma; the display is
            // the same whatever locale the window set (to_chars knows none).
            char text[64];
            // Validate has kept GetDot within 0 to kMaxDot. to_chars writes no closing zero, so
            // the length is taken from its end pointer. With two decimals "3,14159" becomes
            // "3.14".
            auto end = std::to_chars(text, text + sizeof text, XMLTextToFloat(value),
                                     std::chars_format::fixed, item.GetDot())
                           .ptr;
            FValue.Assign(std::string_view(text, static_cast<size_t>(end - text)));
            break;
        }
        case ptTime:
            FValue.Assign(RebuildClockText(value, ':'));
            break;
        case ptDate:
            FValue.Assign(RebuildClockText(value, '/'));
            break;
    }
}

}  // namespace simu
