// SPDX-License-Identifier: Apache-2.0
#pragma once

class QApplication;

// What the program sets up before its window is built: the requested widget
// style (where the platform has it) and the port names given on the command
// line (e.g. a simulated device's pseudo-terminal), offered after the ports
// the system lists; and the stop signals, which end the program cleanly.
void prepareApplication(const QApplication &app);
