// SPDX-License-Identifier: Apache-2.0
// What zelvan-cli says about a port this user may not open, from whom its
// device node lets in.
#include "port_messages.h"

#include <QtTest>

class TestPortMessages : public QObject
{
    Q_OBJECT

private slots:
    void permissionDenied_data()
    {
        QTest::addColumn<QString>("nodeUser");
        QTest::addColumn<QString>("nodeGroup");
        QTest::addColumn<bool>("groupMayOpen");
        QTest::addColumn<bool>("ownedByThisUser");
        QTest::addColumn<QString>("why");
        QTest::newRow("group dialout") << "root" << "dialout" << true << false
            << "this user may not open it; it belongs to the group dialout: join that group with "
               "\"sudo usermod -aG dialout $USER\", then log out and log in again";
        QTest::newRow("group uucp") << "root" << "uucp" << true << false
            << "this user may not open it; it belongs to the group uucp: join that group with "
               "\"sudo usermod -aG uucp $USER\", then log out and log in again";
        QTest::newRow("another user's terminal") << "alice" << "tty" << false << false
            << "this user may not open it: it belongs to the user alice, and its group tty may not open it "
               "either";
        QTest::newRow("a user without a name") << "1234" << "5678" << false << false
            << "this user may not open it: it belongs to the user 1234, and its group 5678 may not open it "
               "either";
        QTest::newRow("names that look like placeholders") << "%2" << "%1" << false << false
            << "this user may not open it: it belongs to the user %2, and its group %1 may not open it "
               "either";
        QTest::newRow("this user's own, mode shuts the owner out") << "bob" << "bob" << true << true
            << "this user owns it, but its mode does not let its owner read and write it";
        QTest::newRow("behind a closed folder") << "" << "" << false << false
            << "this user may not reach it: a folder on its path is closed to this user";
    }

    void permissionDenied()
    {
        PortOpenFailure failure;
        failure.cause = PortOpenFailure::PermissionDenied;
        QFETCH(QString, nodeUser);
        QFETCH(QString, nodeGroup);
        QFETCH(bool, groupMayOpen);
        QFETCH(bool, ownedByThisUser);
        QFETCH(QString, why);
        failure.nodeUser = nodeUser;
        failure.nodeGroup = nodeGroup;
        failure.groupMayOpen = groupMayOpen;
        failure.ownedByThisUser = ownedByThisUser;
        QCOMPARE(openFailureMessage(failure, QStringLiteral("ttyUSB0")),
                 QStringLiteral("cannot open port ttyUSB0: ") + why);
    }
};

QTEST_GUILESS_MAIN(TestPortMessages)
#include "tst_port_messages.moc"
