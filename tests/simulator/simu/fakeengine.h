// A scripted engine on the far side of two pipes: it reads each request up
// to its closing token and answers with the next step of its script.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TFakeStep {
    // Written one after another with a pause between, as separate writes.
    std::vector<std::string> Parts;
    // After the parts: go on, say nothing more while the link lasts, or end
    // (close the reply pipe) at once.
    enum { Answer, Silent, End } Then = Answer;
};

class TFakeEngine {
  public:
    explicit TFakeEngine(std::vector<TFakeStep> script);
    // Closes the link's ends first, so the engine sees the end of its input.
    ~TFakeEngine();
    TFakeEngine(const TFakeEngine&) = delete;
    TFakeEngine& operator=(const TFakeEngine&) = delete;

    // The ends the link under test uses.
    int RequestFd() const { return FRequests[1]; }
    int ReplyFd() const { return FReplies[0]; }
    // The requests read so far, each with its line end when it had one.
    std::vector<std::string> Requests();

  private:
    void Run(std::vector<TFakeStep> script);
    bool ReadRequest(std::string* request);

    int FRequests[2] = {-1, -1};
    int FReplies[2] = {-1, -1};
    std::mutex FLock;
    std::vector<std::string> FSeen;
    std::thread FThread;
};
