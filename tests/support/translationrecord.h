// The record of every text a test process asked the translation table for,
// kept for the check that each shipped language file holds them all.
#pragma once

#include <set>
#include <string>

// While one lives and TOVALIK_I18N_RECORD names a folder, every text asked of
// I18N is noted; at the end they go into a file of this process in that
// folder, each text ended by a zero byte. Without the variable it does
// nothing.
class TTranslationRecord {
  public:
    TTranslationRecord();
    ~TTranslationRecord();
    TTranslationRecord(const TTranslationRecord&) = delete;
    TTranslationRecord& operator=(const TTranslationRecord&) = delete;

  private:
    std::string FFolder;
    std::set<std::string> FAsked;
};
