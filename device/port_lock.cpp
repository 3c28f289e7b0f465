// SPDX-License-Identifier: Apache-2.0
#include "port_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/file.h>

namespace {
// The directories QSerialPort tries, in its order.
const char *const LockDirectories[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                       "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};

// More than any layout needs; the first line is all that most of them have.
constexpr qint64 LockFileReadLimit = 1024;

struct LockFileContent
{
    qint64 pid = 0;
    QByteArray program;
    QByteArray host;    // only QLockFile's layout names the machine
};

LockFileContent parseLockFile(const QByteArray &bytes)
{
    LockFileContent content;
    // A process number is below 2^22, so its four binary bytes hold a zero
    // byte, which none of the text layouts has.
    if (bytes.size() == 4 && bytes.contains('\0')) {
        content.pid = qMax(0, qFromUnaligned<qint32>(bytes.constData()));
        return content;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    const QList<QByteArray> words = lines.first().simplified().split(' ');
    bool ok = false;
    const qint64 pid = words.first().toLongLong(&ok);
    if (!ok || pid <= 0)
        return content;
    content.pid = pid;
    if (words.size() > 1) {
        content.program = words.at(1);
    } else {
        content.program = lines.value(1).trimmed();
        content.host = lines.value(2).trimmed();
    }
    return content;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The name the process was started under; empty when the system does not say
// (another user's process under hidepid, a zombie).
QString runningProgram(qint64 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray argv0 = commandLine.read(4096).split('\0').first();
    return QFileInfo(QFile::decodeName(argv0)).fileName();
}

// Names come from files anyone may write; they are shown on terminals and in dialogs.
QString printable(QString text)
{
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return text;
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
    QFile file(lockFilePath);
    if (lockFilePath.isEmpty() || !file.exists())
        return holder;
    holder.exists = true;
    if (!file.open(QIODevice::ReadOnly))
        return holder;
    const LockFileContent content = parseLockFile(file.read(LockFileReadLimit));
    if (content.pid == 0)
        return holder;
    holder.pid = content.pid;
    // A holder on another machine (a shared lock directory) cannot be asked; count it as running.
    const bool onThisMachine = content.host.isEmpty() || content.host == QSysInfo::machineHostName().toUtf8();
    holder.running = !onThisMachine || processRuns(holder.pid);
    if (onThisMachine && holder.running)
        holder.program = runningProgram(holder.pid);
    if (holder.program.isEmpty())
        holder.program = QString::fromLocal8Bit(content.program);
    holder.program = printable(holder.program);
    return holder;
}

bool lockDevice(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}
