// Checks that need a user whom file permissions stop. Permissions do not
// stop root, so when the tests run as root the check runs as nobody, in a
// child process of its own.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// 0 when check held, 1 when it did not (or the child could not be run), 2
// when root could not become nobody; the caller skips on 2.
inline int RunAsAnotherUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == -1) return 1;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}
