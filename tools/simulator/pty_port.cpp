// SPDX-License-Identifier: Apache-2.0
#include "pty_port.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Fresh names to try before giving up, should each one be taken.
const int MaxLinkAttempts = 100;

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

}

PtyPort::~PtyPort()
{
    close();
}

bool PtyPort::open(const QString &linkPath, QString *error)
{
    close();
    m_linkPath = linkPath;
    if (openMaster(error) && openSlave(error) && (linkPath.isEmpty() || createLink(error)))
        return true;
    close();
    return false;
}

void PtyPort::close()
{
    removeLink();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

bool PtyPort::openMaster(QString *error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = systemError("grantpt/unlockpt");
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("ptsname");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = systemError("fcntl O_NONBLOCK");
        return false;
    }
    return true;
}

bool PtyPort::openSlave(QString *error)
{
    m_slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = systemError("open slave");
        return false;
    }
    termios tio;
    if (tcgetattr(m_slave, &tio) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    cfsetspeed(&tio, B38400);
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    return true;
}

// Points the link at the slave, replacing an older symlink in one step.
// Anything other than a symlink at that path is left alone. The new link is
// made under a fresh name beside it and renamed over the path: symlink()
// never replaces what it finds, so no file of anyone else's can be lost to
// the temporary name.
bool PtyPort::createLink(QString *error)
{
    const QFileInfo existing(m_linkPath);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symlink").arg(m_linkPath);
        return false;
    }
    const QByteArray link = QFile::encodeName(m_linkPath);
    const QByteArray target = QFile::encodeName(m_slavePath);
    const QString directory = existing.absolutePath();
    const QString hiddenName = QLatin1Char('.') + existing.fileName() + QLatin1Char('.');
    QByteArray temporary;
    for (int attempt = 0;; ++attempt) {
        const quint32 suffix = QRandomGenerator::global()->generate();
        temporary = QFile::encodeName(directory + QLatin1Char('/') + hiddenName
                                      + QString::number(suffix, 16).rightJustified(8, QLatin1Char('0')));
        if (::symlink(target.constData(), temporary.constData()) == 0)
            break;
        if (errno != EEXIST || attempt == MaxLinkAttempts) {
            *error = systemError("symlink");
            return false;
        }
    }
    if (::rename(temporary.constData(), link.constData()) != 0) {
        *error = systemError("rename symlink");
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void PtyPort::removeLink()
{
    if (m_linkPath.isEmpty() || m_slavePath.isEmpty())
        return;
    if (QFileInfo(m_linkPath).isSymLink() && QFile::symLinkTarget(m_linkPath) == m_slavePath)
        QFile::remove(m_linkPath);
}
