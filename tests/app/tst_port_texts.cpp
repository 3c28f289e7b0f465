// SPDX-License-Identifier: Apache-2.0
// What the window says about a port this user may not open, from whom its
// device node lets in (the source texts; the catalogs are checked by
// tst_catalog).
#include "port_texts.h"

#include <QtTest>

class TestPortTexts : public QObject
{
    Q_OBJECT

private slots:
    void permissionDenied_data()
    {
        QTest::addColumn<QString>("nodeUser");
        QTest::addColumn<QString>("nodeGroup");
        QTest::addColumn<bool>("groupMayOpen");
        QTest::addColumn<bool>("ownedByThisUser");
        QTest::addColumn<QString>("detail");
        QTest::newRow("group dialout") << "root" << "dialout" << true << false
            << "It belongs to the group dialout: join that group with\n"
               "sudo usermod -aG dialout $USER\n"
               "then log out and log in again.";
        QTest::newRow("group uucp") << "root" << "uucp" << true << false
            << "It belongs to the group uucp: join that group with\n"
               "sudo usermod -aG uucp $USER\n"
               "then log out and log in again.";
        QTest::newRow("another user's terminal") << "alice" << "tty" << false << false
            << "It belongs to the user alice, and its group tty may not open it either.";
        QTest::newRow("names that look like placeholders") << "%2" << "%1" << false << false
            << "It belongs to the user %2, and its group %1 may not open it either.";
        QTest::newRow("this user's own, mode shuts the owner out") << "bob" << "bob" << true << true
            << "This user owns it, but its mode does not let its owner read and write it.";
        QTest::newRow("behind a closed folder") << "" << "" << false << false
            << "A folder on its path is closed to this user.";
    }

    void permissionDenied()
    {
        PortOpenFailure failure;
        failure.cause = PortOpenFailure::PermissionDenied;
        QFETCH(QString, nodeUser);
        QFETCH(QString, nodeGroup);
        QFETCH(bool, groupMayOpen);
        QFETCH(bool, ownedByThisUser);
        QFETCH(QString, detail);
        failure.nodeUser = nodeUser;
        failure.nodeGroup = nodeGroup;
        failure.groupMayOpen = groupMayOpen;
        failure.ownedByThisUser = ownedByThisUser;
        QCOMPARE(openFailureText(failure, QStringLiteral("/dev/ttyUSB0")),
                 QStringLiteral("This user may not open the communication port /dev/ttyUSB0.\n") + detail);
    }
};

QTEST_GUILESS_MAIN(TestPortTexts)
#include "tst_port_texts.moc"
