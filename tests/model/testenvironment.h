// Environment variables pinned for one test: the build clock and the time
// zone that the exports' date stamp reads.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Sets an environment variable for one test and puts the old value back.
class TEnvironment {
  public:
    TEnvironment(const char* name, const char* value) : FName(name) {
        const char* old = std::getenv(name);
        FHadOld = old != nullptr;
        if (old) FOld = old;
        ::setenv(name, value, 1);
        ::tzset();
    }
    ~TEnvironment() {
        if (FHadOld)
            ::setenv(FName, FOld.c_str(), 1);
        else
            ::unsetenv(FName);
        ::tzset();
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

  private:
    const char* FName;
    bool FHadOld = false;
    std::string FOld;
};
