// SPDX-License-Identifier: Apache-2.0
#pragma once

// SIGINT, SIGTERM and SIGHUP as a request to stop. The handler only records
// the signal and makes a pipe readable; the program then ends what it is
// doing, closes its port and releases the port's lock in its ordinary code,
// and exits with exitCode().
namespace StopSignals {
// Installs the handlers (once). False when the pipe cannot be made.
bool install();
// The first signal that asked to stop, 0 while none has arrived.
int received();
// A stop is asked for that has not been let pass: every wait and exchange
// ends on it.
bool requested();
// Lets the first stop signal pass, so that work that must still be done
// after it (putting a device back as it was) can run; a second signal stops
// that work too. received() still tells the first signal.
void letFirstPass();
// Readable once a stop signal has arrived: for an event loop to watch.
int wakeDescriptor();
// A shell reports a process a signal ended with this + the signal number.
constexpr int ExitCodeBase = 128;
// ExitCodeBase + the signal number.
int exitCode();
// "SIGINT", "SIGTERM", "SIGHUP".
const char *name(int signal);
// Sleeps up to ms; returns early, false, when a stop signal arrives.
bool sleep(int ms);
// Waits until the descriptor is ready for `events` (POLLIN, POLLOUT), has
// hung up or failed; false, at once, when a stop signal arrives first.
bool waitUntilReady(int descriptor, short events);
}
