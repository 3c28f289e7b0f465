// SPDX-License-Identifier: Apache-2.0
#include "port_list.h"
#include "port_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <future>

namespace {
QStringList &extraPortNames()
{
    static QStringList names;
    return names;
}

std::future<QList<PortDetails>> &prefetchedPorts()
{
    static std::future<QList<PortDetails>> ports;
    return ports;
}

QList<PortDetails> systemPorts()
{
    QList<PortDetails> list;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        PortDetails details;
        details.name = port.portName();
        details.path = port.systemLocation();
        details.description = port.description();
        details.manufacturer = port.manufacturer();
        details.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier() && port.hasProductIdentifier())
            details.vendorProduct = QString::asprintf("%04x:%04x", port.vendorIdentifier(), port.productIdentifier());
        details.byIdLinks = linksTo(details.path);
        list << details;
    }
    return list;
}

PortDetails namedPort(const QString &name)
{
    PortDetails details;
    details.name = name;
    details.path = resolveDevicePath(name);
    details.byIdLinks = linksTo(details.path);
    return details;
}
}

QList<PortDetails> list_port_details()
{
    std::future<QList<PortDetails>> &prefetched = prefetchedPorts();
    QList<PortDetails> ports = prefetched.valid() ? prefetched.get() : systemPorts();
    for (const QString &name : extraPortNames())
        ports << namedPort(name);
    return ports;
}

QStringList list_ports()
{
    QStringList names;
    const QList<PortDetails> ports = list_port_details();
    for (const PortDetails &port : ports)
        names << port.name;
    return names;
}

void prefetch_ports()
{
    std::future<QList<PortDetails>> &prefetched = prefetchedPorts();
    if (!prefetched.valid())
        prefetched = std::async(std::launch::async, systemPorts);
}

void add_port_names(const QStringList &names)
{
    extraPortNames() += names;
}

QStringList linksTo(const QString &devicePath, const QString &directory)
{
    QStringList links;
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        return links;
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() && entry.canonicalFilePath() == device)
            links << entry.absoluteFilePath();
    }
    return links;
}
