// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// Locks on a serial device. QSerialPort takes a lock file in the system's lock
// directory, named after the device ("LCK..ttyUSB0", "LCK..pts_3"); on top of
// it the link takes an flock() on its descriptor, which holds for every name
// of the device (they share the inode) and ends with the descriptor.

// The lock file QSerialPort uses for the device at this path, found the way
// it finds it; empty when no lock directory is usable.
QString serialLockFilePath(const QString &devicePath);

// Who a lock file names as its holder. Serial programs write it in one of
// these layouts, all read here:
//   - the process number as four binary bytes (old UUCP and HDB locks);
//   - the number in ASCII, "%10d\n" (lockdev, UUCP, most terminal programs);
//   - the number, the program and the user on one line ("  1234 minicom root");
//   - QLockFile's (QSerialPort's) lines: number, program, machine, ...
struct LockFileHolder
{
    bool exists = false;
    qint64 pid = 0;         // 0 when the file names no process
    QString program;        // the running process's name, else the one the file gives; may be empty
    bool running = false;   // a process with that number runs (a holder on another machine counts as running)
};
LockFileHolder lockFileHolder(const QString &lockFilePath);

// An exclusive flock() on the open descriptor; false when another open file
// of the same device holds one.
bool lockDevice(int descriptor);
