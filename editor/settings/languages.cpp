/*
 * Maps the language list to XML and keeps one entry as the active language. The choice lives
 * twice, as a flag in the entries and as a pointer in the list; Validate derives the pointer from
 * the flags, SetActive sets both.
 */
#include "editor/settings/languages.h"

void TLang::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("NAME", 'N', &FName),
        FieldString("LOCATION", 'L', &FLocation),
        FieldString("SIMU", 'S', &FSimu),
        FieldBool("ACTIVE", 'A', &FActive),
    };
    RegisterFields(rows);
}

void TLanguages::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TLang>("LANG", 'L', &FItems),
    };
    RegisterFields(rows);
}

bool TLanguages::Validate() {
    FActive = nullptr;
    for (TListNode* node = FItems.GetFirst(); node && !FActive; node = node->GetNext())
        if (ObjectOf<TLang>(node)->FActive) FActive = ObjectOf<TLang>(node);
    return FActive != nullptr;
}

void TLanguages::SetActive(TLang* lang) {
    for (TListNode* node = FItems.GetFirst(); node; node = node->GetNext()) {
        TLang* item = ObjectOf<TLang>(node);
        // A null lang clears every flag and leaves no active language.
        item->FActive = item == lang;
    }
    FActive = lang;
}
