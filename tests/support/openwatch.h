// Which of some files a test's code opened, as the kernel's file
// notifications (inotify) saw it: every successful open is noted the moment
// it happens, however briefly the file stays open, so a test sees that a
// pipe was opened without polling for it. The watch itself opens none of
// them, and neither does a writer's open of a pipe that fails for want of a
// reader.
#pragma once

#include <map>
#include <string>
#include <vector>

class TOpenWatch {
  public:
    // Fails the test when a path cannot be watched (it does not exist).
    explicit TOpenWatch(const std::vector<std::string>& paths);
    ~TOpenWatch();
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;

    // The paths opened since the watch began or since the last call, each
    // once, in the order they were given.
    std::vector<std::string> Opened();

  private:
    int FFd = -1;
    std::vector<std::string> FPaths;
    // Watch descriptor to index into FPaths.
    std::map<int, size_t> FWatches;
};
