/*
 * Turns an export into a running simulation and answers requests about it. Each start-up stage
 * needs the one before: the engine's stream exists before the libraries receive it, and the
 * libraries are loaded before the engine is built on them. The conversation then uses read and
 * write directly on the descriptors, so no reply waits in a stdio buffer.
 */
#include "tools/sim/simprogram.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tools/sim/simengine.h"
#include "tools/sim/simlibraries.h"
#include "tools/sim/simsession.h"
#include "xml/xmlreader.h"

namespace {

// Standard input as it comes: a read returns what the pipe holds, so a
// request is answered as soon as its last byte arrives.
class TDescriptorSource : public TByteSource {
  public:
    explicit TDescriptorSource(int fd) : FFd(fd) {}

  protected:
    int Fetch() override {
        if (FAt == FEnd) {
            ssize_t got;
            do got = read(FFd, FBuffer, sizeof FBuffer);
            while (got < 0 && errno == EINTR);
            // End of input and a read error both become -1. The buffer stays empty, so a further
            // call reads the descriptor again.
            if (got <= 0) return -1;
            FAt = 0;
            FEnd = static_cast<std::size_t>(got);
        }
        // The buffer is unsigned, so a byte 0xFF comes out as 255 and is not mistaken for -1.
        return FBuffer[FAt++];
    }

  private:
    int FFd;
    unsigned char FBuffer[65536];
    std::size_t FAt = 0, FEnd = 0;
};

class TDescriptorSink : public TReplySink {
  public:
    explicit TDescriptorSink(int fd) : FFd(fd) {}
    bool Write(const std::string& reply) override {
        const char* at = reply.data();
        std::size_t left = reply.size();
        while (left > 0) {
            // A pipe may take only part of a reply: if 100 of 250 bytes go out, the next turn
            // offers the remaining 150.
            ssize_t put = write(FFd, at, left);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            at += put;
            left -= static_cast<std::size_t>(put);
        }
        return true;
    }

  private:
    int FFd;
};

// Uses _exit because a signal handler may call only async-signal-safe functions; exit would run
// destructors and flush stdio.
void EndOnTerm(int) {
    _exit(0);
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "sim: %s\n", text.c_str());
    return 1;
}

}  // namespace

int RunSimulationEngine(int argc, char** argv) {
    if (argc < 2 || argc > 3) return Fail("usage: sim <export> [<language file>]");
    struct sigaction term {};
    term.sa_handler = EndOnTerm;
    sigaction(SIGTERM, &term, nullptr);
    // A reader that has gone ends the conversation like the end of input.
    signal(SIGPIPE, SIG_IGN);

    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return Fail(std::string("cannot open ") + argv[1]);
    TXMLReadError readError;
    std::unique_ptr<TXMLElement> root(TXMLElement::Read(file, nullptr, &readError));
    if (!root) return Fail(readError.Message(argv[1]));
    file.close();
    TSimEngine engine;
    if (!engine.Clock().Stream()) return Fail("no memory stream for the configuration record");
    TSimLibraries libraries;
    std::string error;
    if (!libraries.Load(SimProgramFolder(), engine.Clock().Stream(), &error)) return Fail(error);
    std::vector<std::string> warnings;
    bool built = engine.Build(*root, libraries, &error, &warnings);
    // Printed before the result is tested, so warnings also appear when the build fails.
    for (const std::string& warning : warnings) std::fprintf(stderr, "sim: %s\n", warning.c_str());
    if (!built) return Fail(std::string(argv[1]) + ": " + error);
    root.reset();

    TDescriptorSource in(STDIN_FILENO);
    TDescriptorSink out(STDOUT_FILENO);
    ServeRequests(engine, in, out);
    return 0;
}
