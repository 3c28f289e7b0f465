// SPDX-License-Identifier: Apache-2.0
#include "port_watch.h"

#include "port_list.h"
#include "port_opener.h"

#include <QFile>

#include <glob.h>
#include <sys/stat.h>

namespace {
// What a path that is not a character device is, for the notice.
QString kindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR: return QStringLiteral("a directory");
    case S_IFIFO: return QStringLiteral("a FIFO");
    case S_IFREG: return QStringLiteral("a regular file");
    case S_IFSOCK: return QStringLiteral("a socket");
    case S_IFBLK: return QStringLiteral("a block device");
    default: return QStringLiteral("not a character device");
    }
}

QStringList globMatches(const QString &pattern)
{
    glob_t found = {};
    QStringList paths;
    if (::glob(QFile::encodeName(pattern).constData(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i)
            paths << QFile::decodeName(found.gl_pathv[i]);
    }
    ::globfree(&found);
    return paths;
}
}

QStringList PortWatch::candidates() const
{
    if (!m_pattern.isEmpty())
        return globMatches(m_pattern);
    QStringList usb;
    for (const PortDetails &port : list_port_details()) {
        if (!port.vendorProduct.isEmpty())
            usb << port.path;
    }
    return usb;
}

QList<WatchedPort> PortWatch::look(QStringList *notices)
{
    QList<WatchedPort> appeared;
    QSet<QString> present;
    QSet<QString> devices;
    for (const QString &name : candidates()) {
        const QByteArray path = QFile::encodeName(name);
        struct stat link = {}, node = {};
        // Gone since the list was made, or a link that leads nowhere: not there.
        if (::lstat(path.constData(), &link) != 0 || ::stat(path.constData(), &node) != 0)
            continue;
        if (!S_ISCHR(node.st_mode)) {
            if (!m_reported.contains(name)) {
                m_reported.insert(name);
                notices->append(QStringLiteral("%1 is %2, not a serial port; left alone").arg(name, kindOf(node.st_mode)));
            }
            continue;
        }
        const QString device = resolveDevicePath(name);
        if (devices.contains(device))
            continue;
        devices.insert(device);
        const QString key = QStringLiteral("%1 %2 %3").arg(device).arg(node.st_ino).arg(link.st_ino);
        present.insert(key);
        if (!m_present.contains(key))
            appeared.append({name, key});
    }
    m_present = present;
    return appeared;
}

QString PortWatch::description() const
{
    return m_pattern.isEmpty() ? QStringLiteral("the USB serial ports") : m_pattern;
}
