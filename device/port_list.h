// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the system tells about a serial port, to recognise the device on it.
struct PortDetails
{
    QString name;           // as listed and opened: "ttyUSB0"
    QString path;           // "/dev/ttyUSB0"
    QString description;    // empty when the system does not say
    QString manufacturer;
    QString serialNumber;
    QString vendorProduct;  // USB vendor and product IDs, "0403:6001"; empty when not USB
    QStringList byIdLinks;  // links in /dev/serial/by-id that lead to the port
};

// Names of the serial ports present, in the order the system lists them,
// followed by the names given to add_port_names (e.g. the path of a simulated
// device, which the system never lists). Names are kept whole: a cut name
// such as "ttyUS" would not open.
QStringList list_ports();
// The same ports, in the same order, with what the system tells about each.
QList<PortDetails> list_port_details();

// Starts listing the ports on another thread; the next list_ports() takes
// that list instead of asking the system again. Asking the system takes tens
// of milliseconds, which a window can spend building its widgets meanwhile.
void prefetch_ports();

// Names to list after the enumerated ports from now on.
void add_port_names(const QStringList &names);

// The symlinks in `directory` that lead to the device at `devicePath`.
QStringList linksTo(const QString &devicePath, const QString &directory = QStringLiteral("/dev/serial/by-id"));
