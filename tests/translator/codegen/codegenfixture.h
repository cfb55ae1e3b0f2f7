#pragma once

#include <string>

#include "tests/translator/codegen/codegenlibrary.h"
#include "tests/translator/fixture.h"
#include "translator/result.h"

namespace codegentest {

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
    gorlixtest::TTempDir FScratch;
    TResult FResult;
};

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
