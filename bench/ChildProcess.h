#pragma once
// What the benchmarks need to measure memory: the resident set of the process,
// and a run in a child process of its own, so that a peak is the run's own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>

// Kilobytes of the process's resident set now ("VmRSS:") or at its peak ("VmHWM:").
inline long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key) + 1));
    return 0;
}

// Runs `work` in a child process, which hands its result back through a pipe;
// a child that fails to report gives a value-initialised result.
template <typename T, typename Work>
T RunInChild(Work work) {
    static_assert(std::is_trivially_copyable_v<T>, "the result crosses a pipe");
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        T result{};
        work(result);
        _exit(write(fds[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    close(fds[1]);
    T result{};
    if (read(fds[0], &result, sizeof result) != sizeof result) result = T{};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}
