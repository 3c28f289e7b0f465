// SPDX-License-Identifier: Apache-2.0
#include "port_messages.h"

QString openFailureMessage(const PortOpenFailure &failure, const QString &port)
{
    QString why;
    switch (failure.cause) {
    case PortOpenFailure::PermissionDenied:
        why = QStringLiteral("this user may not open it; on Debian, join the dialout group with "
                             "\"sudo usermod -aG dialout $USER\", then log out and log in again");
        break;
    case PortOpenFailure::InUse:
        if (failure.holderPid == 0)
            why = QStringLiteral("another program is using it");
        else if (failure.holderProgram.isEmpty())
            why = QStringLiteral("the program with PID %1 is using it").arg(failure.holderPid);
        else
            why = QStringLiteral("%1 (PID %2) is using it")
                      .arg(failure.holderProgram, QString::number(failure.holderPid));
        break;
    case PortOpenFailure::Gone:
        why = QStringLiteral("there is no such port (any longer); check that the device is plugged in");
        break;
    case PortOpenFailure::StaleLock:
        why = QStringLiteral("it is locked by %1, a lock file left behind by a program that has ended, which this "
                             "user may not remove; remove it (e.g. sudo rm %1) and try again")
                  .arg(failure.lockFile);
        break;
    case PortOpenFailure::Other:
    case PortOpenFailure::None:
        why = failure.systemText;
        break;
    }
    return QStringLiteral("cannot open port %1: %2").arg(port, why);
}
