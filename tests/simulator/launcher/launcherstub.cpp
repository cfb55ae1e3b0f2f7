// Stands in for the engine (installed as Simulator/sim) and for dravex
// (dravex/dravex) below a launcher under test. The name it was started by
// gives its role; TOVALIK_STUB_SIM and TOVALIK_STUB_DRAVEX its behaviour;
// it reports into the folder TOVALIK_STUB_DIR as <role>.<what>.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {

std::string gRole;
std::string gDir;

void Report(const std::string& what, const std::string& text) {
    std::string path = gDir + "/" + gRole + "." + what;
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
}

std::string OpenDescriptors() {
    std::string list;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return "?";
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
        list += std::string(entry->d_name) + " ";
    }
    closedir(dir);
    return list;
}

// A line from standard input without its line end; "" at the end.
std::string ReadLine() {
    std::string line;
    char c;
    while (read(0, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void ReadToEnd() {
    char buffer[256];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
}

void Say(const char* text) {
    if (write(1, text, std::strlen(text)) < 0) std::_Exit(3);
}

void WaitForFile(const std::string& name) {
    std::string path = gDir + "/" + name;
    for (int i = 0; i < 6000 && access(path.c_str(), F_OK) != 0; ++i) usleep(10000);
}

volatile std::sig_atomic_t gTerminated = 0;

void OnTerm(int) { gTerminated = 1; }

// Waits for SIGTERM without the window between a test of the flag and the
// wait in which a signal would be missed.
void WaitForTerm() {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    std::signal(SIGTERM, OnTerm);
    sigset_t open;
    sigemptyset(&open);
    while (!gTerminated) sigsuspend(&open);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void OnAlarm(int) {
    Report("eof", "timeout");
    std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const char* slash = std::strrchr(argv[0], '/');
    gRole = slash ? slash + 1 : argv[0];
    const char* dir = std::getenv("TOVALIK_STUB_DIR");
    const char* mode = std::getenv(gRole == "sim" ? "TOVALIK_STUB_SIM" : "TOVALIK_STUB_DRAVEX");
    if (!dir || !mode) return 2;
    gDir = dir;
    std::string behaviour = mode;
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + '\0';
    Report("args", args);
    Report("fds", OpenDescriptors());

    if (behaviour == "stubborn" || behaviour == "eofwatch") std::signal(SIGTERM, SIG_IGN);
    Report("pid", std::to_string(getpid()));

    if (behaviour == "echo" && gRole == "sim") {
        Report("got", ReadLine());
        Say("pong\n");
        ReadToEnd();
    } else if (behaviour == "echo") {
        Say("ping\n");
        Report("got", ReadLine());
    } else if (behaviour == "busy") {
        // Says that SIGTERM reached it, so tests need no clock to tell it
        // from a SIGKILL.
        WaitForTerm();
        Report("term", "term");
    } else if (behaviour == "stubborn" || behaviour == "wait") {
        for (;;) pause();
    } else if (behaviour == "eofwatch") {
        ReadToEnd();
        Report("eof", "eof");
    } else if (behaviour == "eof") {
        std::signal(SIGALRM, OnAlarm);
        alarm(60);
        ReadToEnd();
        Report("eof", "eof");
    } else if (behaviour == "quit") {
        // Ends only once the engine stands ready.
        WaitForFile("sim.pid");
    }
    return 0;
}
