// SPDX-License-Identifier: Apache-2.0
#include "port_path.h"

#include <QFileInfo>

QString systemLocationOf(const QString &portName)
{
    // The same rule as QSerialPort's: anything that is not a path lives in /dev.
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

QString resolveDevicePath(const QString &portName)
{
    const QString location = systemLocationOf(portName);
    const QString canonical = QFileInfo(location).canonicalFilePath();
    return canonical.isEmpty() ? location : canonical;
}
