// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// The master side of a pseudo-terminal, as a serial device sees its line.
// One descriptor of the slave side is held open (never read), so the master
// sees no hang-up while the program has its end closed; the slave is set to
// raw mode. Optionally a symlink at a chosen path points to the slave.
class PtyPort
{
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    // Opens a new pty; on failure returns false and says why in `error`.
    bool open(const QString &linkPath, QString *error);
    // Closes both descriptors and removes the symlink if it still points to our slave.
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    bool openMaster(QString *error);
    bool openSlave(QString *error);
    bool createLink(QString *error);
    void removeLink();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
};
