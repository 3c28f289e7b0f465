// SPDX-License-Identifier: Apache-2.0
// SIGINT, SIGTERM and SIGHUP sent to the running window in the middle of a
// transfer: it closes the port and releases its lock before it exits, and
// leaves the device as it was.
#include "port_lock.h"
#include "sim_device.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void windowStopsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void windowStopsCleanly()
    {
        QFETCH(int, signal);
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QByteArray image(2048, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        sim.setFilterImage(image);
        const QByteArray config = sim.configRecord();
        // Slow filter blocks: the connection's configuration read takes seconds.
        sim.changeFaults([](SimFaults &f) { f.split = {CmdGetCfs}; f.splitPieces = 2; f.splitPauseMs = 300; });

        QProcess window;
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(QStringLiteral(SIGNAL_WINDOW_PATH), {sim.portPath()});
        QVERIFY(window.waitForStarted());
        QVERIFY(sim.waitForCommands(4, 20000));   // getsysinfo, getcfg, getcfs 1 and 2
        const QString lockFile = serialLockFilePath(sim.slavePath());
        QVERIFY(QFile::exists(lockFile));

        QCOMPARE(::kill(pid_t(window.processId()), signal), 0);
        QVERIFY(window.waitForFinished(10000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 128 + signal);
        QVERIFY(!QFile::exists(lockFile));
        QVERIFY(sim.commandNames().size() < 2 + 16);   // it stopped in the middle
        QCOMPARE(sim.filterImage(), image);
        QCOMPARE(sim.configRecord(), config);
    }
};

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
