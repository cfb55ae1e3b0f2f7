// Upper-case tables and the characters of the upper half of the known ANSI
// code pages (generated).
#pragma once

#include <cstdint>

extern const unsigned char kUpperCase1250[256];
extern const unsigned char kUpperCase1251[256];
extern const unsigned char kUpperCase1252[256];

extern const uint16_t kHighCharacters1250[128];
extern const uint16_t kHighCharacters1251[128];
extern const uint16_t kHighCharacters1252[128];
