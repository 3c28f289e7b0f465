#include "port_opener.h"
#include "port_list.h"
#include "port_lock.h"

#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

bool otherNameLocked(const QString &chosenPath, const QString &devicePath)
{
    QStringList names = linksTo(devicePath);
    names << QFileInfo(chosenPath).absoluteFilePath();
    names.removeAll(devicePath);
    for (const QString &name : std::as_const(names)) {
        if (lockFileHolder(serialLockFilePath(name)).running)
            return true;
    }
    return false;
}

PortOpenFailure diagnoseOpenFailure(const QSerialPort &port, const QString &devicePath)
{
    PortOpenFailure failure;
    failure.systemText = port.errorString();
    const QByteArray path = QFileInfo(devicePath).absoluteFilePath().toLocal8Bit();
    // Checked as the user the port is opened as (effective IDs).
    const auto deniedFor = [&path](int mode) {
        return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
    };
    if (deniedFor(F_OK) || deniedFor(R_OK | W_OK)) {
        failure.cause = PortOpenFailure::PermissionDenied;
        return failure;
    }
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) != 0
        || port.error() == QSerialPort::DeviceNotFoundError || port.error() == QSerialPort::ResourceError) {
        failure.cause = PortOpenFailure::Gone;
        return failure;
    }
    const QString lockFile = serialLockFilePath(devicePath);
    const LockFileHolder holder = lockFileHolder(lockFile);
    if (holder.exists) {
        // The serial library removes a stale lock file when it may; one that is
        // still there after a failed open could not be removed by this user.
        failure.cause = holder.running ? PortOpenFailure::InUse : PortOpenFailure::StaleLock;
        failure.lockFile = lockFile;
        return failure;
    }
    // EBUSY: another program opened the device for exclusive use (TIOCEXCL).
    if (port.error() == QSerialPort::PermissionError && port.errorString() == qt_error_string(EBUSY)) {
        failure.cause = PortOpenFailure::InUse;
        return failure;
    }
    failure.cause = PortOpenFailure::Other;
    return failure;
}
