// The staged engine run over two pipes, as the launcher joins it to the user
// interface, and the export texts the tests hand it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TSimProcess {
  public:
    // Starts <stage>/Simulator/sim (or program) with the arguments.
    explicit TSimProcess(const std::vector<std::string>& args, const std::string& program = "");
    ~TSimProcess();
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;

    bool Started() const { return FPid > 0; }
    // Writes bytes to the engine's standard input; false when it cannot.
    bool Send(const std::string& bytes);
    // One reply up to and including its line end; what came (possibly
    // nothing) when none arrives within the time or the output ends.
    std::string ReadReply(int milliseconds = 10000);
    // Whether anything arrives on standard output within the time.
    bool Quiet(int milliseconds);
    void CloseInput();
    // Waits for the end: the exit code, -1 when it did not exit normally or
    // not within 10 s (then it is killed).
    int Wait();
    // Sends a signal to the engine.
    void Signal(int signal);
    // Everything the engine wrote on stderr, after Wait.
    const std::string& Stderr() const { return FStderr; }
    // What remains on stdout after the last reply read, after Wait.
    const std::string& Rest() const { return FPending; }

  private:
    pid_t FPid = -1;
    int FIn = -1, FOut = -1, FErr = -1;
    std::string FPending, FStderr;
};

// The request texts the user interface writes.
std::string CycleRequest();
std::string SetRequest(const std::string& name, const std::string& value);
std::string GetRequest(const std::string& name);
std::string SetParRequest(long block, long param, const std::string& value);

// One parameter of a test export: its name, value text, and the identity of
// its source parameter (0 for none). Identities are given by the test.
struct TExportPar {
    long Id;
    std::string Name;
    std::string Value;
    long Source = 0;
};

// One block: identity, function name, parameters, child blocks.
struct TExportBlock {
    long Id;
    std::string Function;
    std::vector<TExportPar> Params;
    std::vector<TExportBlock> Children;
};

// The simulation export of a block tree in the editor's layout; each
// source's block is looked up in the tree.
std::string WriteExport(const TExportBlock& root);

// The value text of parameter id in a cycle document; "?" when absent.
std::string ValueIn(const std::string& document, long id);
