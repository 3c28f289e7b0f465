#include "port_trouble.h"
#include "port_lock.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PortTrouble {
namespace {
bool nobodyIds(uid_t *uid, gid_t *gid)
{
    const passwd *user = ::getpwnam("nobody");
    const group *grp = ::getgrnam("nogroup");
    if (!user || !grp)
        return false;
    *uid = user->pw_uid;
    *gid = grp->gr_gid;
    return true;
}

// A process number that no process has any more.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 0x3FFFFF;
}
}

bool canActAsNobody()
{
    uid_t uid;
    gid_t gid;
    return ::geteuid() == 0 && nobodyIds(&uid, &gid) && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

QStringList asNobody(const QString &program, const QStringList &arguments)
{
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), program}
        + arguments;
}

ActingAsNobody::ActingAsNobody()
{
    uid_t uid;
    gid_t gid;
    if (::geteuid() != 0 || !nobodyIds(&uid, &gid))
        return;
    // Group first: once the user is nobody it may no longer change groups.
    const gid_t none[] = {gid};
    m_active = ::setgroups(1, none) == 0 && ::setegid(gid) == 0 && ::seteuid(uid) == 0;
}

ActingAsNobody::~ActingAsNobody()
{
    if (!m_active)
        return;
    const gid_t root[] = {0};
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(1, root) != 0)
        qFatal("could not return to root");
}

QString leaveStaleLockFile(const QString &devicePath)
{
    const QString path = serialLockFilePath(devicePath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The layout QLockFile writes: process number, program, machine.
    file.write(QByteArray::number(endedProcessId()) + "\nzelvan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return path;
}

bool openToEveryone(const QString &devicePath)
{
    return ::chmod(QFile::encodeName(devicePath).constData(), 0666) == 0;
}

bool lockFileNames(const QString &devicePath, qint64 pid)
{
    const LockFileHolder holder = lockFileHolder(serialLockFilePath(devicePath));
    return holder.exists && holder.pid == pid;
}

double processCpuSeconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}
}
