// Upper-case tables of the known ANSI code pages (generated).
#pragma once

extern const unsigned char kUpperCase1250[256];
extern const unsigned char kUpperCase1251[256];
extern const unsigned char kUpperCase1252[256];
