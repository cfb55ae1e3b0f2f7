#pragma once

#include <cstdarg>
#include <cstdio>
#include <filesystem>

// The log of a loopback test server (the gateway, the compile server): one
// line per event, each begun with the server's name and flushed at once, so
// a test that reads it while the server runs sees every line.
class TServerLog {
  public:
    explicit TServerLog(const char* name) : Name(name) {}
    ~TServerLog() {
        if (Out != nullptr && Out != stderr) std::fclose(Out);
    }
    TServerLog(const TServerLog&) = delete;
    TServerLog& operator=(const TServerLog&) = delete;

    // An empty file logs to standard error.
    bool Open(const std::filesystem::path& file) {
        Out = file.empty() ? stderr : std::fopen(file.c_str(), "w");
        return Out != nullptr;
    }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        std::va_list args;
        va_start(args, format);
        // Lines of several threads never mix.
        flockfile(Out);
        std::fprintf(Out, "%s: ", Name);
        std::vfprintf(Out, format, args);
        std::fputc('\n', Out);
        std::fflush(Out);
        funlockfile(Out);
        va_end(args);
    }

  private:
    const char* Name;
    std::FILE* Out = nullptr;
};
