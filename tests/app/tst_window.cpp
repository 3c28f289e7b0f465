// SPDX-License-Identifier: Apache-2.0
// The main window as the constructor leaves it: actions, menus, the no-device
// look of reset_ui, and what repeated resets must not accumulate.
#include "delegate.h"
#include "window_driver.h"

#include <QtTest>
#include <QtWidgets>
#include <QSerialPort>
#include <QSerialPortInfo>

class TestWindow : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;

    QAction *action(const char *name) { return driver.window().findChild<QAction *>(QLatin1String(name)); }

private slots:
    void initTestCase() { QVERIFY(driver.startDevice()); }
    void init() { driver.newWindow(); }

    void fixedSize()
    {
        Pelo &window = driver.window();
        QCOMPARE(window.size(), QSize(420, 475));
        window.resize(600, 700);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), QSize(420, 475));
        QVERIFY(!window.windowIcon().isNull());
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<QString>("slot");
        QTest::newRow("import") << "importAct" << "Ctrl+I" << "Import configure file" << "import_cfg()";
        QTest::newRow("export") << "exportAct" << "Ctrl+E" << "Export configure file" << "export_cfg()";
        QTest::newRow("exit") << "exitAct" << "" << "Exit configuration program" << "close()";
        QTest::newRow("reset") << "defaultAct" << "Ctrl+D" << "Restore the factory default settings" << "re_default()";
        QTest::newRow("about") << "aboutAct" << "Ctrl+A" << "About configuration program" << "about()";
        QTest::newRow("english") << "englishAct" << "" << "English" << "lang_en()";
        QTest::newRow("chinese") << "chineseAct" << "" << "Chinese" << "lang_cn()";
    }

    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortcut);
        QFETCH(QString, statusTip);
        QFETCH(QString, slot);
        QAction *a = action(qPrintable(name));
        QVERIFY(a);
        QVERIFY(!a->icon().isNull());
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        QCOMPARE(a->statusTip(), WindowDriver::shown("Pelo", qPrintable(statusTip)));
        QVERIFY(!a->isCheckable());
        const QByteArray signature = QMetaObject::normalizedSignature(qPrintable(slot));
        QVERIFY2(driver.window().metaObject()->indexOfMethod(signature) >= 0, signature);
    }

    void languageMarkerStartsOnChinese()
    {
        QVERIFY(!action("englishAct")->isIconVisibleInMenu());
        QVERIFY(action("chineseAct")->isIconVisibleInMenu());
    }

    void statusTipShowsInTheStatusBar()
    {
        QStatusTipEvent tip(action("defaultAct")->statusTip());
        QCoreApplication::sendEvent(&driver.window(), &tip);
        QCOMPARE(driver.window().statusBar()->currentMessage(), QStringLiteral("恢复出厂默认设置"));
    }

    void noDeviceLook()
    {
        auto *tabs = driver.widget<QTabWidget>("tabWidgetGlobal");
        QVERIFY(!tabs->isEnabled());
        for (int page = 0; page < tabs->count(); ++page)
            QVERIFY(tabs->isTabEnabled(page));
        for (const char *name : {"btn_refresh", "btn_autofresh", "btn_stopfresh", "comboBox_ch4bps",
                                 "lineEdit_ch4bps", "btn_calc4"})
            // Enabled themselves; out of reach only because the tab widget is disabled.
            QVERIFY2(!driver.widget<QWidget>(name)->testAttribute(Qt::WA_ForceDisabled), name);
        QVERIFY(driver.window().menuBar()->isEnabled());

        auto *info = driver.widget<QTableWidget>("tableWidget_devinfo");
        QVERIFY(!info->horizontalHeader()->isHidden());
        QCOMPARE(info->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(info->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!info->isSortingEnabled());

        for (const char *name : {"tableWidget_SFF", "tableWidget_SFF_G", "tableWidget_EFF", "tableWidget_EFF_G"}) {
            auto *table = driver.widget<QTableWidget>(name);
            QVERIFY2(!table->isSortingEnabled(), name);
            QVERIFY2(!table->verticalHeader()->isHidden(), name);
            QVERIFY2(!table->horizontalHeader()->isHidden(), name);
            QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectItems);
            QVERIFY2(qobject_cast<Delegate *>(table->itemDelegate()), name);
        }
        QCOMPARE(driver.widget<QProgressBar>("progressBar_Usage")->maximum(), 512);
        for (int ch = 1; ch <= 4; ++ch) {
            auto *edit = driver.widget<QLineEdit>(qPrintable(QStringLiteral("lineEdit_ch%1bps").arg(ch)));
            QCOMPARE(edit->maxLength(), 8);
            QVERIFY(edit->validator());
            QString text = QStringLiteral("12g");
            int pos = 0;
            QCOMPARE(edit->validator()->validate(text, pos), QValidator::Invalid);
        }
    }

    // Language switches run reset_ui again and again: validators and delegates are reused.
    void repeatedResetsDoNotAccumulate()
    {
        auto *edit = driver.widget<QLineEdit>("lineEdit_ch1bps");
        auto *sff = driver.widget<QTableWidget>("tableWidget_SFF");
        const QValidator *validator = edit->validator();
        QAbstractItemDelegate *delegate = sff->itemDelegate();
        const int validators = edit->findChildren<QValidator *>().size();
        const int delegates = driver.window().findChildren<Delegate *>().size();
        for (int i = 0; i < 20; ++i) {
            QMetaObject::invokeMethod(&driver.window(), i % 2 ? "lang_cn" : "lang_en");
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(edit->validator(), validator);
        QCOMPARE(sff->itemDelegate(), delegate);
        QCOMPARE(edit->findChildren<QValidator *>().size(), validators);
        QCOMPARE(driver.window().findChildren<Delegate *>().size(), delegates);
        QCOMPARE(driver.widget<QComboBox>("comboBox_port")->count(),
                 1 + QSerialPortInfo::availablePorts().size() + 1);
    }

    void calcButtonsDoNothing()
    {
        driver.choosePort(driver.devicePath());
        driver.dialogs().clear();
        const QByteArray before = driver.window().editedConfiguration().toByteArray();
        for (int ch = 1; ch <= 4; ++ch) {
            auto *calc = driver.widget<QPushButton>(qPrintable(QStringLiteral("btn_calc%1").arg(ch)));
            calc->setEnabled(true);
            calc->click();
        }
        QCOMPARE(driver.window().editedConfiguration().toByteArray(), before);
        QVERIFY(driver.dialogs().seen().isEmpty());
    }

    void closingWithAnOpenCellEditor()
    {
        driver.choosePort(driver.devicePath());
        driver.widget<QCheckBox>("checkBox_StartFilter")->setChecked(true);
        driver.widget<QTabWidget>("tabWidgetFilter")->setCurrentIndex(2);
        driver.widget<QPushButton>("btn_addFilter")->click();
        auto *table = driver.widget<QTableWidget>("tableWidget_EFF");
        table->setFocus();
        table->editItem(table->item(0, 1));
        auto *editor = table->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "123");
        // The editor commits while the window is torn down.
        driver.newWindow();
        QVERIFY(driver.widget<QTableWidget>("tableWidget_EFF")->rowCount() == 0);
    }

    void closingWithAnOpenLink()
    {
        driver.choosePort(driver.devicePath());
        QVERIFY(driver.window().device().link()->isOpen());
        const QString path = driver.devicePath();
        driver.newWindow();   // the old window is destroyed with its link open
        QSerialPort port(path);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
