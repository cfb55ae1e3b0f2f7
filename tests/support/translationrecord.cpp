/*
 * Notes texts through a recorder hooked into I18N for the object's lifetime, then writes the
 * sorted set, without duplicates, when it ends. An empty FFolder means that no recorder was set,
 * so the destructor has nothing to undo.
 */
#include "tests/support/translationrecord.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "xml/i18n.h"

namespace fs = std::filesystem;

TTranslationRecord::TTranslationRecord() {
    const char* folder = std::getenv("TOVALIK_I18N_RECORD");
    if (!folder || !*folder) return;
    FFolder = folder;
    I18N.SetRecorder([this](const char* text) { FAsked.insert(text); });
}

TTranslationRecord::~TTranslationRecord() {
    if (FFolder.empty()) return;
    // The recorder holds this, so it is taken out before FAsked goes away.
    I18N.SetRecorder(nullptr);
    std::error_code failed;
    fs::create_directories(FFolder, failed);
    std::ofstream out(fs::path(FFolder) / (std::to_string(getpid()) + ".texts"), std::ios::binary);
    for (const std::string& text : FAsked) out << text << '\0';
    if (!out) ADD_FAILURE() << "cannot record the translated texts in " << FFolder;
}
