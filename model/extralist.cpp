/*
 * Appends lists to a chain, fills their fields from the records of a block and tells the model
 * host when one is destroyed.
 */
#include "model/extralist.h"

#include "model/lexer.h"
#include "model/modelhost.h"
#include "model/valuetext.h"

TExtraList::~TExtraList() {
    ModelHost().ListsChanged();
}

TExtraList* TExtraList::Append(TExtraList*& head, std::string name) {
    auto* list = new TExtraList(std::move(name));
    ChainAppendTo(list, head);
    return list;
}

bool TExtraList::ReadBlock(TMembuf& buf) {
    const std::string comment = Keyword("COMMENT"), type = Keyword("TYPE"), all = Keyword("ALL");
    return ReadBlockRecords(buf, [&](const std::string& key) {
        if (key == comment) {
            // Read into a local first, so a failed read leaves the old comment in place.
            std::string text;
            if (!ReadTextValue(buf, text)) return false;
            SetComment(text);
            return true;
        }
        if (key == type) {
            std::string word;
            if (!ReadWordValue(buf, word)) return false;
            if (word == all) {
                for (bool& accepts : FTypes) accepts = true;
                return true;
            }
            int32_t parsed = ParseTypeName(word);
            // A negative result is an unknown word and must be refused before it indexes FTypes.
            if (parsed < 0) return false;
            // Flags add up over several TYPE records; none is cleared here.
            FTypes[parsed] = true;
            return true;
        }
        // This key takes no value, only the closing ';'.
        if (key == "RENAME") {
            if (!ExpectChar(buf, ';')) return false;
            FRename = true;
            return true;
        }
        if (key == "NAMELENGTH") return ReadCountValue(buf, FNameLength);
        return SkipUnknownValue(buf);
    });
}
