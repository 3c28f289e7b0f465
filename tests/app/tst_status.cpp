// SPDX-License-Identifier: Apache-2.0
// The Status page: each channel's controller flags and error counters, read on
// Refresh and on the ticks of the refresh timer, and what a bad answer leaves.
#include "sim_device.h"
#include "window_driver.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const char *const FieldNames[] = {"RBS", "DOS", "TBS", "TCS", "RS", "TS", "ES", "BS", "RxERR", "TxERR"};
const char *const RefreshButtons[] = {"btn_refresh", "btn_autofresh", "btn_upload", "btn_download"};

// Flag fields RBS .. BS for the flag bytes used below.
const QStringList FlagsA5{"1", "0", "1", "0", "0", "1", "0", "1"};
const QStringList Flags5A{"0", "1", "0", "1", "1", "0", "1", "0"};
const QStringList Zeros(10, QStringLiteral("0"));
const QStringList Blank(10, QString());

QStringList row(const QStringList &flags, int rx, int tx)
{
    return flags + QStringList{QString::number(rx), QString::number(tx)};
}

}

class TestStatus : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;

    QStringList shownRow(int channel) const
    {
        QStringList texts;
        for (const char *name : FieldNames) {
            const QByteArray objectName = QStringLiteral("lineEdit_CH%1_%2").arg(channel).arg(QLatin1String(name)).toLatin1();
            texts << driver.widget<QLineEdit>(objectName.constData())->text();
        }
        return texts;
    }

    QList<QStringList> shownRows() const
    {
        QList<QStringList> rows;
        for (int ch = 1; ch <= 4; ++ch)
            rows << shownRow(ch);
        return rows;
    }

    // Status A: flags 0xA5 and counters 1x/2x; status B: flags 0x5A and
    // counters 3x/4x, x being the channel.
    void reportStatusA()
    {
        for (int ch = 1; ch <= 4; ++ch)
            driver.device().setChannelStatus(ch, 0xA5, quint8(10 + ch), quint8(20 + ch));
    }
    void reportStatusB()
    {
        for (int ch = 1; ch <= 4; ++ch)
            driver.device().setChannelStatus(ch, 0x5A, quint8(30 + ch), quint8(40 + ch));
    }
    static QStringList statusA(int ch) { return row(FlagsA5, 10 + ch, 20 + ch); }
    static QStringList statusB(int ch) { return row(Flags5A, 30 + ch, 40 + ch); }
    static QList<QStringList> allStatusA() { return {statusA(1), statusA(2), statusA(3), statusA(4)}; }
    static QList<QStringList> allStatusB() { return {statusB(1), statusB(2), statusB(3), statusB(4)}; }

    int statusRequests()
    {
        int requests = 0;
        for (const SimDevice::LoggedCommand &command : driver.device().commandLog())
            requests += command.code == CmdGetSystat;
        return requests;
    }

    void connectDevice()
    {
        driver.choosePort(driver.devicePath());
        driver.widget<QTabWidget>("tabWidgetGlobal")->setCurrentWidget(driver.widget<QWidget>("tabStatus"));
        driver.dialogs().clear();
        driver.device().clearCommandLog();
    }

    void refresh() { driver.widget<QPushButton>("btn_refresh")->click(); }

    // One tick of the refresh timer, without waiting five seconds for it.
    bool tick() { return QMetaObject::invokeMethod(driver.window().refreshTimer(), "timeout"); }

    bool enabled(const char *name) const { return driver.widget<QWidget>(name)->isEnabled(); }

private slots:
    void initTestCase()
    {
        QVERIFY(driver.startDevice());
    }

    void init()
    {
        SimDevice &sim = driver.device();
        sim.clearFaults();
        sim.setProductType(0x0107);
        sim.setStatusRecord(QByteArray(RecordSize, '\0'));
        driver.newWindow();
    }

    void cleanup()
    {
        driver.window().refreshTimer()->stop();
    }

    void channelEntry_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("rx");
        QTest::addColumn<int>("tx");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("CH1 flags A5, counters 0 and 255")
            << 1 << 0xA5 << 0 << 255 << QStringList{"1", "0", "1", "0", "0", "1", "0", "1", "0", "255"};
        QTest::newRow("CH2 flags 5A, counter 128")
            << 2 << 0x5A << 128 << 1 << QStringList{"0", "1", "0", "1", "1", "0", "1", "0", "128", "1"};
        QTest::newRow("CH3 every flag, 255 and 0")
            << 3 << 0xFF << 255 << 0 << QStringList{"1", "1", "1", "1", "1", "1", "1", "1", "255", "0"};
        QTest::newRow("CH4 RBS only, 7 and 128")
            << 4 << 0x01 << 7 << 128 << QStringList{"1", "0", "0", "0", "0", "0", "0", "0", "7", "128"};
    }

    void channelEntry()
    {
        QFETCH(int, channel);
        QFETCH(int, flags);
        QFETCH(int, rx);
        QFETCH(int, tx);
        QFETCH(QStringList, shown);
        connectDevice();
        // The other channels report BS and counters of 9, so that each row
        // can be told from its neighbours.
        const QStringList neighbour{"0", "0", "0", "0", "0", "0", "0", "1", "9", "9"};
        for (int ch = 1; ch <= 4; ++ch)
            driver.device().setChannelStatus(ch, 0x80, 9, 9);
        driver.device().setChannelStatus(channel, quint8(flags), quint8(rx), quint8(tx));

        refresh();

        for (int ch = 1; ch <= 4; ++ch)
            QCOMPARE(shownRow(ch), ch == channel ? shown : neighbour);
        QCOMPARE(statusRequests(), 1);
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void twoChannelModelShowsTwoRows()
    {
        driver.device().setProductType(0x0108);
        connectDevice();
        reportStatusA();

        refresh();

        QCOMPARE(shownRows(), (QList<QStringList>{statusA(1), statusA(2), Zeros, Zeros}));
    }

    void unknownModelReadsButShowsNothing()
    {
        driver.device().setProductType(0x0109);
        connectDevice();
        reportStatusA();

        refresh();

        QCOMPARE(statusRequests(), 1);
        QCOMPARE(shownRows(), (QList<QStringList>{Zeros, Zeros, Zeros, Zeros}));
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void shortReplyBlanksUnreachedChannels_data()
    {
        QTest::addColumn<int>("payloadLength");
        QTest::addColumn<int>("channelsReached");
        QTest::newRow("15 bytes: no entry whole") << 15 << 0;
        QTest::newRow("16 bytes: CH1") << 16 << 1;
        QTest::newRow("47 bytes: CH1") << 47 << 1;
        QTest::newRow("48 bytes: CH1, CH2") << 48 << 2;
        QTest::newRow("111 bytes: CH1 to CH3") << 111 << 3;
        QTest::newRow("112 bytes: every channel") << 112 << 4;
    }

    void shortReplyBlanksUnreachedChannels()
    {
        QFETCH(int, payloadLength);
        QFETCH(int, channelsReached);
        connectDevice();
        reportStatusA();
        refresh();
        QCOMPARE(shownRows(), allStatusA());

        reportStatusB();
        driver.device().changeFaults([&](SimFaults &f) {
            f.shortPayload = CommandSet{CmdGetSystat};
            f.shortLength = payloadLength;
        });
        refresh();

        // Bytes of the earlier reply are never shown as new values.
        for (int ch = 1; ch <= 4; ++ch)
            QCOMPARE(shownRow(ch), ch <= channelsReached ? statusB(ch) : Blank);
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    // An idle device reports all zeros, and any prefix of that reply is a
    // valid frame: a pause inside it must not blank the channels it has not reached yet.
    void idleStatusInPiecesShowsEveryChannel()
    {
        connectDevice();
        reportStatusA();
        refresh();
        QCOMPARE(shownRows(), allStatusA());

        driver.device().setStatusRecord(QByteArray(RecordSize, '\0'));
        driver.device().changeFaults([](SimFaults &f) {
            f.split = CommandSet{CmdGetSystat};
            f.splitPieces = 2;
            f.splitPauseMs = 200;
        });
        refresh();

        QCOMPARE(shownRows(), (QList<QStringList>{Zeros, Zeros, Zeros, Zeros}));
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void refreshWithoutValidReplyIsSilent_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no answer") << true;
        QTest::newRow("wrong CRC") << false;
    }

    void refreshWithoutValidReplyIsSilent()
    {
        QFETCH(bool, silent);
        connectDevice();
        reportStatusA();
        refresh();
        reportStatusB();
        if (silent)
            driver.device().changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        else
            driver.device().changeFaults([](SimFaults &f) { f.wrongCrc = CommandSet::all(); });

        refresh();

        QCOMPARE(statusRequests(), 2);
        QCOMPARE(driver.dialogs().texts(), QStringList());
        QCOMPARE(shownRows(), allStatusA());
        for (const char *name : RefreshButtons)
            QVERIFY2(enabled(name), name);
    }

    void autoCatchWaitsForTheTimer()
    {
        connectDevice();
        reportStatusA();
        QTimer *timer = driver.window().refreshTimer();

        driver.widget<QPushButton>("btn_autofresh")->click();
        QCoreApplication::processEvents();

        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->interval(), 5000);
        QVERIFY2(timer->remainingTime() > 4000, qPrintable(QString::number(timer->remainingTime())));
        for (const char *name : RefreshButtons)
            QVERIFY2(!enabled(name), name);
        QVERIFY(enabled("btn_stopfresh"));
        QCOMPARE(statusRequests(), 0);
        QCOMPARE(shownRows(), (QList<QStringList>{Zeros, Zeros, Zeros, Zeros}));

        QVERIFY(tick());
        QCOMPARE(shownRows(), allStatusA());

        reportStatusB();
        QVERIFY(tick());
        QCOMPARE(shownRows(), allStatusB());
        QCOMPARE(statusRequests(), 2);
        QVERIFY(timer->isActive());
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void deviceFallsSilentDuringAutoCatch()
    {
        connectDevice();
        reportStatusA();
        driver.widget<QPushButton>("btn_autofresh")->click();
        QVERIFY(tick());
        QCOMPARE(shownRows(), allStatusA());

        reportStatusB();
        driver.device().changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        QVERIFY(tick());
        QVERIFY(tick());

        QCOMPARE(driver.dialogs().texts(), QStringList());
        QCOMPARE(shownRows(), allStatusA());
        QVERIFY(driver.window().refreshTimer()->isActive());

        // The timer keeps going: once the device answers again the page follows.
        driver.device().clearFaults();
        QVERIFY(tick());
        QCOMPARE(shownRows(), allStatusB());
    }

    void stopAutoCatch_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("automatic refresh running") << true;
        QTest::newRow("no automatic refresh") << false;
    }

    void stopAutoCatch()
    {
        QFETCH(bool, running);
        connectDevice();
        reportStatusA();
        if (running)
            driver.widget<QPushButton>("btn_autofresh")->click();

        driver.widget<QPushButton>("btn_stopfresh")->click();

        QVERIFY(!driver.window().refreshTimer()->isActive());
        for (const char *name : RefreshButtons)
            QVERIFY2(enabled(name), name);
        QVERIFY(enabled("btn_stopfresh"));
        // Stopping reads nothing.
        QCOMPARE(statusRequests(), 0);
        QCOMPARE(shownRows(), (QList<QStringList>{Zeros, Zeros, Zeros, Zeros}));
    }
};

QTEST_MAIN(TestStatus)
#include "tst_status.moc"
