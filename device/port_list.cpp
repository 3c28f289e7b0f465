#include "port_list.h"

#include <QSerialPortInfo>

QStringList list_ports(const QStringList &extra)
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.portName();
    return names + extra;
}
