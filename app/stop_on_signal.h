// SPDX-License-Identifier: Apache-2.0
#pragma once

// SIGINT, SIGTERM and SIGHUP end the event loop with StopSignals::exitCode();
// the window is then destroyed as on a normal exit, which closes the port and
// releases its lock. An exchange under way ends at its next poll.
void quitOnStopSignal();
