// SPDX-License-Identifier: Apache-2.0
// Choosing a port: identification, the look of the window, and the failures.
#include "sim_device.h"
#include "window_driver.h"

#include <QMessageBox>
#include <QSerialPort>
#include <QtTest>
#include <QtWidgets>

class TestConnection : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;

    QString deviceInfo(int row) const
    {
        const QTableWidgetItem *item = driver.widget<QTableWidget>("tableWidget_devinfo")->item(row, 1);
        return item ? item->text() : QString();
    }

    bool enabled(const char *name) const { return driver.widget<QWidget>(name)->isEnabled(); }

    bool routerTabEnabled() const
    {
        auto *tabs = driver.widget<QTabWidget>("tabWidgetGlobal");
        return tabs->isTabEnabled(tabs->indexOf(driver.widget<QWidget>("tabRoute")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(driver.startDevice());
    }

    void init()
    {
        driver.device().clearFaults();
        driver.device().setProductType(0x0107);
        driver.device().setFirmwareVersion(1, 2, 3);
        driver.device().setComponentId(1234);
        driver.device().setSerialNumber(987654321);
        driver.newWindow();
    }

    void startsWithoutDevice()
    {
        auto *ports = driver.widget<QComboBox>("comboBox_port");
        QCOMPARE(ports->itemText(0), WindowDriver::shown("Pelo", "Choose the port..."));
        QCOMPARE(ports->itemText(ports->count() - 1), driver.devicePath());
        QVERIFY(!enabled("tabWidgetGlobal"));
        QVERIFY(!enabled("btn_upload"));
        QVERIFY(!enabled("btn_download"));
        QCOMPARE(current_product_type, quint32(0x0107));
    }

    void identifiesDevice_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<bool>("fourChannels");
        QTest::newRow("four channels") << quint32(0x0107) << "0107" << true;
        QTest::newRow("two channels") << quint32(0x0108) << "0108" << false;
        QTest::newRow("unknown type, wide") << quint32(0x12345) << "12345" << true;
    }

    void identifiesDevice()
    {
        QFETCH(quint32, productType);
        QFETCH(QString, typeText);
        QFETCH(bool, fourChannels);
        driver.device().setProductType(productType);

        driver.choosePort(driver.devicePath());

        QCOMPARE(driver.dialogs().texts(), QStringList());
        QCOMPARE(deviceInfo(0), typeText);
        QCOMPARE(deviceInfo(1), QStringLiteral("v1.2.3"));
        QCOMPARE(deviceInfo(2), QStringLiteral("00001234"));
        QCOMPARE(deviceInfo(3), QStringLiteral("987654321"));
        QCOMPARE(current_product_type, productType);
        QVERIFY(enabled("tabWidgetGlobal"));
        QVERIFY(enabled("btn_upload"));
        QVERIFY(enabled("btn_download"));
        // The line edits of rows showing a preset are locked by the configuration read.
        for (const char *name : {"comboBox_ch3bps", "comboBox_ch4bps"})
            QVERIFY2(enabled(name) == fourChannels, name);
        if (!fourChannels) {
            for (const char *name : {"lineEdit_ch3bps", "btn_calc3", "lineEdit_ch4bps", "btn_calc4"})
                QVERIFY2(!enabled(name), name);
        }
        QCOMPARE(routerTabEnabled(), fourChannels);
        QVERIFY(enabled("comboBox_ch1bps"));
        QVERIFY(enabled("comboBox_ch2bps"));
    }

    void twoChannelDeviceAfterFourChannelDevice()
    {
        driver.choosePort(driver.devicePath());
        QVERIFY(routerTabEnabled());
        driver.device().setProductType(0x0108);
        driver.choosePort(driver.devicePath());
        QVERIFY(!routerTabEnabled());
        QVERIFY(!enabled("comboBox_ch4bps"));
    }

    void silentDevice()
    {
        driver.device().changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        driver.choosePort(driver.devicePath());

        QCOMPARE(driver.dialogs().seen().size(), 1);
        const ModalCatcher::Seen box = driver.dialogs().seen().first();
        QCOMPARE(box.text, WindowDriver::shown("Pelo", "Communication failure!"));
        QCOMPARE(box.title, QStringLiteral("Zelvan"));
        QCOMPARE(box.icon, int(QMessageBox::Critical));
        QVERIFY(!enabled("tabWidgetGlobal"));
        QVERIFY(driver.window().device().link() && driver.window().device().link()->isOpen());
    }

    void portInUseByAnotherProgram()
    {
        QSerialPort other(driver.devicePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        driver.device().clearCommandLog();
        driver.choosePort(driver.devicePath());

        // The serial library's lock file names this process as the holder.
        const QString holder = QFileInfo(QCoreApplication::arguments().constFirst()).fileName();
        QCOMPARE(driver.dialogs().texts(),
                 QStringList{WindowDriver::shown("Pelo", "Other program is using the selected communication port") + '\n'
                             + WindowDriver::shown("Pelo", "The communication port %1 is in use by %2 (PID %3).")
                                   .arg(driver.devicePath(), holder,
                                        QString::number(QCoreApplication::applicationPid()))});
        QCOMPARE(driver.dialogs().seen().first().icon, int(QMessageBox::Information));
        QVERIFY(driver.window().device().link() && !driver.window().device().link()->isOpen());
        QVERIFY(driver.device().commandLog().isEmpty());
    }

    void placeholderReturnsToNoDeviceLook()
    {
        driver.choosePort(driver.devicePath());
        QVERIFY(enabled("tabWidgetGlobal"));
        driver.choosePlaceholder();
        QVERIFY(!driver.window().device().link());
        QVERIFY(!enabled("tabWidgetGlobal"));
        QVERIFY(!enabled("btn_upload"));
        QVERIFY(!enabled("btn_download"));
        QCOMPARE(driver.widget<QComboBox>("comboBox_port")->currentIndex(), 0);
        // The device information of the last device stays.
        QCOMPARE(deviceInfo(0), QStringLiteral("0107"));
    }

    void choosingTheSamePortAgainReconnects()
    {
        driver.choosePort(driver.devicePath());
        driver.device().clearCommandLog();
        driver.choosePort(driver.devicePath());
        QVERIFY(!driver.device().commandLog().isEmpty());
        QCOMPARE(driver.device().commandLog().first().code, CmdGetSysInfo);
        QVERIFY(driver.dialogs().texts().isEmpty());
    }

    void choosingAPortStopsAutomaticRefresh()
    {
        driver.choosePort(driver.devicePath());
        driver.widget<QPushButton>("btn_autofresh")->click();
        QVERIFY(driver.window().refreshTimer()->isActive());
        driver.device().changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        driver.choosePort(driver.devicePath());
        QVERIFY(!driver.window().refreshTimer()->isActive());
        // Without an answer nobody enables the refresh buttons again.
        QVERIFY(!enabled("btn_refresh"));
        QVERIFY(!enabled("btn_autofresh"));
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
