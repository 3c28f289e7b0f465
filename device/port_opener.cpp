// SPDX-License-Identifier: Apache-2.0
#include "port_opener.h"
#include "port_list.h"
#include "port_lock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// QLockFile's default, which QSerialPort keeps: a lock file it cannot read is
// stale once it is older than this.
constexpr qint64 SerialLibraryStaleSeconds = 30;

// The name of user `uid` or group `gid`, or its number where the system has
// none. The reentrant lookups, since zelvan-cli opens ports on several
// threads; a group with many members may need a larger buffer.
constexpr size_t FirstLookupBuffer = 16 * 1024;
constexpr size_t LastLookupBuffer = 16 * 1024 * 1024;

QString userName(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(FirstLookupBuffer);
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < LastLookupBuffer)
        buffer.resize(buffer.size() * 2);
    return found ? QString::fromLocal8Bit(found->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    group entry{};
    group *found = nullptr;
    std::vector<char> buffer(FirstLookupBuffer);
    while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < LastLookupBuffer)
        buffer.resize(buffer.size() * 2);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}

// Who may open the device node at `path`, for a port this user was refused.
void describeNodeAccess(const QByteArray &path, PortOpenFailure *failure)
{
    struct stat node{};
    if (::stat(path.constData(), &node) != 0)
        return;
    failure->nodeUser = userName(node.st_uid);
    failure->nodeGroup = groupName(node.st_gid);
    failure->ownedByThisUser = node.st_uid == ::geteuid();
    // Root's group is no group to advise anyone to join.
    constexpr mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    failure->groupMayOpen = node.st_gid != 0 && (node.st_mode & groupReadWrite) == groupReadWrite;
}

PortOpenFailure heldBy(const LockFileHolder &holder)
{
    PortOpenFailure failure;
    failure.cause = PortOpenFailure::InUse;
    failure.holderPid = holder.pid;
    failure.holderProgram = holder.program;
    return failure;
}
}

PortOpenFailure checkLockFiles(const QString &chosenPath, const QString &devicePath)
{
    const QString ownLockFile = serialLockFilePath(devicePath);
    const LockFileHolder own = lockFileHolder(ownLockFile);
    if (own.running)
        return heldBy(own);
    QStringList otherNames = linksTo(devicePath);
    otherNames << QFileInfo(chosenPath).absoluteFilePath();
    otherNames.removeAll(devicePath);
    for (const QString &name : std::as_const(otherNames)) {
        const LockFileHolder holder = lockFileHolder(serialLockFilePath(name));
        if (holder.running)
            return heldBy(holder);
    }
    PortOpenFailure failure;
    if (own.pid != 0 && !QFile::remove(ownLockFile) && QFile::exists(ownLockFile)) {
        failure.cause = PortOpenFailure::StaleLock;
        failure.lockFile = ownLockFile;
    }
    return failure;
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
        describeNodeAccess(path, &failure);
        return failure;
    }
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) != 0
        || port.error() == QSerialPort::DeviceNotFoundError || port.error() == QSerialPort::ResourceError) {
        failure.cause = PortOpenFailure::Gone;
        return failure;
    }
    const QString lockFile = serialLockFilePath(devicePath);
    const LockFileHolder holder = lockFileHolder(lockFile);
    if (holder.running) {
        // Taken by another program since the lock files were read.
        failure = heldBy(holder);
        failure.systemText = port.errorString();
        return failure;
    }
    if (holder.exists) {
        // The serial library removes a stale lock file when it may; one that is
        // still there after a failed open could not be removed by this user.
        // One that names no process is stale to it only when old; a young one
        // may be another program's, just being written.
        const qint64 age = QFileInfo(lockFile).lastModified().secsTo(QDateTime::currentDateTime());
        if (holder.pid != 0 || qAbs(age) > SerialLibraryStaleSeconds) {
            failure.cause = PortOpenFailure::StaleLock;
            failure.lockFile = lockFile;
        } else {
            failure.cause = PortOpenFailure::InUse;
        }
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
