// SPDX-License-Identifier: Apache-2.0
#include "stop_signals.h"

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> receivedSignal{0};
std::atomic<int> signalCount{0};
std::atomic<int> passedCount{0};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    int expected = 0;
    receivedSignal.compare_exchange_strong(expected, signal);
    signalCount.fetch_add(1);
    const char byte = 0;
    // Nothing to do when it fails: the pipe is full, so it is readable already.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    wakePipe[0] = wakePipe[1] = -1;
    return false;
}
}

namespace StopSignals {
bool install()
{
    if (wakePipe[0] >= 0)
        return true;
    if (!makePipe())
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : Signals)
        sigaddset(&action.sa_mask, signal);
    // Interrupted system calls restart; the waits look at the flag themselves.
    action.sa_flags = SA_RESTART;
    for (int signal : Signals)
        sigaction(signal, &action, nullptr);
    return true;
}

int received()
{
    return receivedSignal.load();
}

bool requested()
{
    return signalCount.load() > passedCount.load();
}

void letFirstPass()
{
    int passed = passedCount.load();
    while (passed < 1 && !passedCount.compare_exchange_weak(passed, 1)) {
    }
    // The first signal's byte would keep the pipe readable for every wait.
    char bytes[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

int wakeDescriptor()
{
    return wakePipe[0];
}

int exitCode()
{
    return ExitCodeBase + received();
}

const char *name(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

bool sleep(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (requested())
            return false;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return true;
        if (wakePipe[0] < 0) {
            ::usleep(useconds_t(left) * 1000);
            continue;
        }
        pollfd wake = {wakePipe[0], POLLIN, 0};
        ::poll(&wake, 1, int(left));
    }
}

bool waitUntilReady(int descriptor, short events)
{
    // A negative descriptor (no pipe: install() was not called or failed) is left out by poll().
    pollfd fds[] = {{descriptor, events, 0}, {wakePipe[0], POLLIN, 0}};
    for (;;) {
        if (requested())
            return false;
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR)
            return true;   // the read or write that follows tells what is wrong
        if (ready > 0 && fds[0].revents != 0)
            return !requested();
    }
}
}
