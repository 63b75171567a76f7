#pragma once
// One round of a kill test: a child runs `body` (which acknowledges each finished step on the
// pipe), is let run a few steps and a random moment more, then is SIGKILLed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace EconomyTest {

struct KillRoundResult {
    bool killed = false;      // the child died of the signal, not by itself
    std::int64_t lastStep = 0; // the last step it acknowledged, 0 for none
};

template <typename Body>
KillRoundResult KillRound(std::mt19937& random, int maxSteps, int maxMicroseconds, Body body) {
    KillRoundResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(5);
    }
    close(fds[1]);
    char ready = 0;
    if (read(fds[0], &ready, 1) == 1) {
        for (int wait = std::uniform_int_distribution<int>(0, maxSteps)(random); wait > 0; --wait)
            if (read(fds[0], &result.lastStep, sizeof result.lastStep) != static_cast<ssize_t>(sizeof result.lastStep)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxMicroseconds)(random)));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.killed = WIFSIGNALED(status);
    std::int64_t n = 0;
    while (read(fds[0], &n, sizeof n) == sizeof n) result.lastStep = n;
    close(fds[0]);
    return result;
}

} // namespace EconomyTest
