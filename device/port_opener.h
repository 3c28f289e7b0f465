#pragma once

#include <QString>

class QSerialPort;

// Why a port did not open, as far as the system tells.
struct PortOpenFailure
{
    enum Cause {
        None,
        PermissionDenied,   // this user may not open the device
        InUse,              // another program holds the device or its lock
        Gone,               // the device (or the link to it) no longer exists
        StaleLock,          // a lock file whose holder is gone, that this user cannot remove
        Other,              // anything else; systemText says what
    };
    Cause cause = None;
    QString lockFile;       // StaleLock: the file
    QString systemText;     // the serial library's own words
};

// The path the system opens for a port name: "ttyUSB0" is looked up in /dev.
QString systemLocationOf(const QString &portName);

// The device a port name stands for, symlinks followed, so that every name of
// one device (/dev/serial/by-id/..., a link of one's own) gives one path. A
// name that leads nowhere is returned as its system location.
QString resolveDevicePath(const QString &portName);

// True when the lock file of another name of the device (`chosenPath`, the
// path the user gave, or a /dev/serial/by-id link) is held by a running
// program: one that opened the device under that name. This program itself
// always locks `devicePath`.
bool otherNameLocked(const QString &chosenPath, const QString &devicePath);

// Why `port`, opened on `devicePath`, did not open: read from the device
// node, the lock file and the serial library's error after the attempt.
PortOpenFailure diagnoseOpenFailure(const QSerialPort &port, const QString &devicePath);
