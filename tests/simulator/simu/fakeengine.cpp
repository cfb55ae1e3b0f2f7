/*
 * Plays the script on a thread of its own: for each step it reads one request, records it under
 * the lock, then writes the step's parts to the reply pipe. After the last step, or one marked
 * Silent or End, it only records requests until the request pipe closes.
 */
#include "tests/simulator/simu/fakeengine.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

TFakeEngine::TFakeEngine(std::vector<TFakeStep> script) {
    if (pipe2(FRequests, O_CLOEXEC) != 0 || pipe2(FReplies, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the fake engine's pipes");
    FThread = std::thread(&TFakeEngine::Run, this, std::move(script));
}

TFakeEngine::~TFakeEngine() {
    close(FRequests[1]);
    close(FReplies[0]);
    // Closing the request pipe's write end makes a waiting read return 0, so the join can finish.
    // The thread's own ends stay open until it has stopped using them.
    FThread.join();
    close(FRequests[0]);
    if (FReplies[1] >= 0) close(FReplies[1]);
}

std::vector<std::string> TFakeEngine::Requests() {
    std::lock_guard<std::mutex> hold(FLock);
    return FSeen;
}

bool TFakeEngine::ReadRequest(std::string* request) {
    request->clear();
    char c;
    for (;;) {
        ssize_t n = read(FRequests[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        *request += c;
        if (request->size() >= 6 && request->compare(request->size() - 6, 6, "<<DAT;") == 0)
            break;
    }
    // Every request but GET ends with a line end.
    if (request->rfind("<<COM;GET", 0) != 0) {
        // Left unread, the line end would start the next request, and a GET would no longer match
        // at position 0.
        ssize_t n;
        do n = read(FRequests[0], &c, 1);
        while (n < 0 && errno == EINTR);
        if (n == 1) *request += c;
    }
    return true;
}

void TFakeEngine::Run(std::vector<TFakeStep> script) {
    std::string request;
    for (const TFakeStep& step : script) {
        if (!ReadRequest(&request)) return;
        {
            std::lock_guard<std::mutex> hold(FLock);
            FSeen.push_back(request);
        }
        for (size_t i = 0; i < step.Parts.size(); ++i) {
            // The pause gives the reader time to take one part before the next joins it in the
            // pipe.
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const std::string& part = step.Parts[i];
            if (write(FReplies[1], part.data(), part.size()) < 0) return;
        }
        if (step.Then == TFakeStep::End) {
            close(FReplies[1]);
            FReplies[1] = -1;
        }
        if (step.Then != TFakeStep::Answer) break;
    }
    // Past the script: read on until the link goes, answering nothing.
    while (ReadRequest(&request)) {
        std::lock_guard<std::mutex> hold(FLock);
        FSeen.push_back(request);
    }
}
