#pragma once

#include <map>
#include <string>

// The library and the export texts of the code generator's tests, shared
// with its fuzz target.
namespace codegentest {

// File name -> content.
using TFiles = std::map<std::string, std::string>;

// A small library: device type DEV (default source "m", units RUN and
// LATER, channels DI and DO, a memory map), device type NODEF (one source
// "q" that is not the default one), device type NOMAP (one source "r" that
// is not the default one, no memory map), and the functions STEP (IN, IN2, OUT
// FLOAT, static S) in RUN, LATE (the same) in LATER, ORPHAN (the same) in a
// unit no device has, PWMOUT and PWM2OUT (outputs of the pulse types) and
// CONSTS (one input of each constant type) and ARRS (an INT array that is
// not passed, a FLOAT array, an output by address and one by value, a
// STRING static) in RUN.
TFiles TestLibrary();

// Export texts.
std::string Project(const std::string& body);
std::string Device(int id, const std::string& type, const std::string& body, int netnum = 1);
// A block of function fn with parameters IN, IN2 (linked from the OUT of
// the blocks inFrom and in2From when not 0) and OUT; parameter IDs are
// id * 10 + 1, 2 and 3.
std::string Block(const std::string& fn, int id, int inFrom = 0, int in2From = 0,
                  const std::string& children = "");
std::string Step(int id, int inFrom = 0, int in2From = 0);
std::string Group(int id, const std::string& children);

}  // namespace codegentest
