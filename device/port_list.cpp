#include "port_list.h"

#include <QSerialPortInfo>

namespace {
QStringList &extraPortNames()
{
    static QStringList names;
    return names;
}
}

QStringList list_ports()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.portName();
    return names + extraPortNames();
}

void add_port_names(const QStringList &names)
{
    extraPortNames() += names;
}
