// SPDX-License-Identifier: Apache-2.0
// The busy indicator of the blocking transfers: painted at every exchange
// while the event loop does not run, and gone afterwards whatever the outcome.
#include "sim_device.h"
#include "window_driver.h"

#include <QtTest>
#include <QtWidgets>

namespace {
// Records the text of every status-bar label as it is painted.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QStatusBar *bar) : m_bar(bar) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    QStringList painted;
    bool busyCursorSeen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (event->type() == QEvent::Paint && label && label->parent() == m_bar) {
            if (painted.isEmpty() || painted.last() != label->text())
                painted << label->text();
            if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
                busyCursorSeen = true;
        }
        return false;
    }

private:
    QStatusBar *m_bar;
};

QString shown(const char *source) { return WindowDriver::shown("Pelo", source); }
}

class TestProgress : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;

    void expectIndicatorGone()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(driver.window().statusBar()->findChildren<QProgressBar *>().isEmpty());
        QVERIFY(driver.window().statusBar()->findChildren<QLabel *>().isEmpty());
    }

private slots:
    void initTestCase() { QVERIFY(driver.startDevice()); }

    void init()
    {
        driver.device().clearFaults();
        driver.newWindow();
    }

    void connectionShowsEveryExchange()
    {
        PaintRecorder recorder(driver.window().statusBar());
        driver.choosePort(driver.devicePath());
        QStringList expected{shown("Reading device information"), shown("Reading configuration")};
        for (int k = 1; k <= 16; ++k)
            expected << shown("Reading filter block %1/%2").arg(k).arg(16);
        QCOMPARE(recorder.painted, expected);
        QVERIFY(recorder.busyCursorSeen);
        expectIndicatorGone();
    }

    void resetCountsThroughTheWholeRoutine()
    {
        driver.choosePort(driver.devicePath());
        PaintRecorder recorder(driver.window().statusBar());
        driver.window().findChild<QAction *>("defaultAct")->trigger();
        QCOMPARE(driver.dialogs().texts().last(), shown("Success to restore the default settings"));
        QCOMPARE(recorder.painted.size(), 16 + 1 + 1 + 1 + 16);
        QCOMPARE(recorder.painted.first(), shown("Writing filter block %1/%2").arg(1).arg(16));
        QCOMPARE(recorder.painted.at(17), shown("Waiting for the device to apply the settings"));
        QCOMPARE(recorder.painted.last(), shown("Reading filter block %1/%2").arg(16).arg(16));
        expectIndicatorGone();
    }

    void failuresRemoveTheIndicatorBeforeTheMessage()
    {
        driver.choosePort(driver.devicePath());
        driver.dialogs().clear();
        bool busyDuringMessage = true;
        driver.dialogs().setHandler([&](QWidget *) {
            busyDuringMessage = QGuiApplication::overrideCursor() != nullptr;
            return false;
        });
        driver.device().changeFaults([](SimFaults &f) { f.noAckFromBlock = 3; });
        driver.widget<QPushButton>("btn_download")->click();
        QCOMPARE(driver.dialogs().texts(), QStringList{shown("Download CAN receiver filter table failed！")});
        QVERIFY(!busyDuringMessage);
        expectIndicatorGone();

        driver.device().clearFaults();
        driver.device().changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        driver.choosePort(driver.devicePath());
        expectIndicatorGone();
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
