#include "port_lock.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <sys/file.h>

namespace {
// The directories QSerialPort tries, in its order.
const char *const LockDirectories[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                       "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
}

QString serialLockFilePath(const QString &devicePath)
{
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString fileName = QStringLiteral("/LCK..") + name;
    for (const char *directory : LockDirectories) {
        const QFileInfo info{QLatin1String(directory)};
        const QString path = QLatin1String(directory) + fileName;
        if (info.isReadable() && (QFileInfo::exists(path) || info.isWritable()))
            return path;
    }
    return QString();
}

LockFileHolder lockFileHolder(const QString &lockFilePath)
{
    LockFileHolder holder;
    if (lockFilePath.isEmpty() || !QFileInfo::exists(lockFilePath))
        return holder;
    holder.exists = true;
    QString host;
    QLockFile file(lockFilePath);
    if (!file.getLockInfo(&holder.pid, &host, &holder.program))
        return holder;
    // A holder on another machine (a shared lock directory) cannot be asked; count it as running.
    holder.running = host.isEmpty() || host == QSysInfo::machineHostName() ? processRuns(holder.pid) : true;
    return holder;
}

bool lockDevice(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}
