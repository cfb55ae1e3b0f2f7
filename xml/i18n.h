// The translation table every user-visible text passes through: texts are
// written in English in the programs and looked up in the loaded language
// file; without a table or an entry the English text stands.
#pragma once

#include <functional>
#include <string>

#include "xml/hash.h"

class TI18N {
  public:
    TI18N() = default;
    ~TI18N() { Clear(); }
    TI18N(const TI18N&) = delete;
    TI18N& operator=(const TI18N&) = delete;

    // Drops the current table, then reads fileName (nullptr: none). false
    // when no table was loaded; texts then come out in English.
    bool Load(const char* fileName);
    void Clear();
    bool IsLoaded() const { return FTable != nullptr; }

    // The translation of text, or text itself. A copy, so it outlives a
    // change of language. nullptr gives "".
    std::string Translate(const char* text) const;
    std::string Translate(const std::string& text) const { return Translate(text.c_str()); }

    // Hears every text asked for, found or not (an empty function: none),
    // so that a test can tell which texts a language file must hold.
    void SetRecorder(std::function<void(const char* text)> recorder) { FRecorder = std::move(recorder); }

  private:
    THash* FTable = nullptr;
    std::function<void(const char*)> FRecorder;
};

// The program's one translation table; empty (English) at start.
extern TI18N I18N;
