#include "port_list.h"

#include <QSerialPortInfo>

#include <future>

namespace {
QStringList &extraPortNames()
{
    static QStringList names;
    return names;
}

std::future<QStringList> &prefetchedPorts()
{
    static std::future<QStringList> ports;
    return ports;
}

QStringList systemPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.portName();
    return names;
}
}

QStringList list_ports()
{
    std::future<QStringList> &prefetched = prefetchedPorts();
    const QStringList system = prefetched.valid() ? prefetched.get() : systemPorts();
    return system + extraPortNames();
}

void prefetch_ports()
{
    std::future<QStringList> &prefetched = prefetchedPorts();
    if (!prefetched.valid())
        prefetched = std::async(std::launch::async, systemPorts);
}

void add_port_names(const QStringList &names)
{
    extraPortNames() += names;
}
