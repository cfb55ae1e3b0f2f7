#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "translator/result.h"

namespace codegentest {

// A folder removed with everything in it when the object goes.
class TScratch {
  public:
    TScratch();
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// File name -> content.
using TFiles = std::map<std::string, std::string>;

// A run of the translator on an export against a library written into a
// scratch folder; the outputs carry the stem "x".
class TRun {
  public:
    TRun(const TFiles& library, const std::string& exportText);
    const TResult& Result() const { return FResult; }
    bool Exists(const std::string& name) const;
    // The output file of that name; fails the test when it is missing.
    std::string Output(const std::string& name) const;

  private:
    TScratch FScratch;
    TResult FResult;
};

// A small library: device type DEV (default source "m", units RUN and
// LATER, channels DI and DO, a memory map), device type NODEF (one source
// "q" that is not the default one), and the functions STEP (IN, IN2, OUT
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

// The IDs of the blocks whose call loads the static S, in the order the
// file calls them.
std::string CallOrder(const std::string& source);

// Names parameterised tests after the name member of their rows.
struct TRowName {
    template <class T>
    std::string operator()(const T& info) const {
        return info.param.name;
    }
};

}  // namespace codegentest
