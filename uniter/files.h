// Whole-file reads and writes of the uniter's inputs and outputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xml/textmode.h"

// The file's bytes, or none when it does not open. false (error says why)
// when it opened but could not be read.
bool ReadOptionalFile(const std::string& path, std::optional<std::string>& bytes,
                      std::string& error);

// The bytes a text-mode file stores for text: every "\n" as CR LF.
std::string ToTextMode(std::string_view text);

// Creates or replaces the file. In text mode every "\n" is stored as CR LF.
// false (error says why) when it cannot be created or written.
bool WriteWholeFile(const std::string& path, std::string_view bytes, TFileMode mode,
                    std::string& error);

// Appends to the file, creating it when missing.
bool AppendToFile(const std::string& path, std::string_view bytes, TFileMode mode,
                  std::string& error);
