/*
 * Records through inotify which of the given files get opened. The constructor sets up one
 * non-blocking descriptor and maps each watch to its path's index; Opened drains the queued events
 * and turns them back into paths. Draining is what makes each call report only opens since the
 * last one.
 */
#include "tests/support/openwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

TOpenWatch::TOpenWatch(const std::vector<std::string>& paths) : FPaths(paths) {
    FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd < 0) {
        ADD_FAILURE() << "inotify: " << std::strerror(errno);
        return;
    }
    for (size_t i = 0; i < FPaths.size(); ++i) {
        int watch = inotify_add_watch(FFd, FPaths[i].c_str(), IN_OPEN);
        if (watch < 0)
            ADD_FAILURE() << FPaths[i] << " cannot be watched: " << std::strerror(errno);
        else
            FWatches[watch] = i;
    }
}

TOpenWatch::~TOpenWatch() {
    if (FFd >= 0) ::close(FFd);
}

std::vector<std::string> TOpenWatch::Opened() {
    // One flag per path, so three opens of one file still give one entry, and the result follows
    // the given order rather than the order of events.
    std::vector<bool> opened(FPaths.size());
    alignas(inotify_event) char buffer[4096];
    while (FFd >= 0) {
        ssize_t got = ::read(FFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Nothing more queued: every open before this call is in.
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            auto watch = FWatches.find(event->wd);
            if ((event->mask & IN_OPEN) && watch != FWatches.end()) opened[watch->second] = true;
            // Events vary in size: len counts the name bytes after the fixed part, and is 0 for a
            // watched plain file.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < FPaths.size(); ++i)
        if (opened[i]) paths.push_back(FPaths[i]);
    return paths;
}
