// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// The path the system opens for a port name: "ttyUSB0" is looked up in /dev.
QString systemLocationOf(const QString &portName);

// The device a port name stands for, symlinks followed, so that every name of
// one device (/dev/serial/by-id/..., a link of one's own) gives one path. A
// name that leads nowhere is returned as its system location.
QString resolveDevicePath(const QString &portName);
