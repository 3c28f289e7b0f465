// SPDX-License-Identifier: Apache-2.0
// Editing the acceptance filter tables: the cell rules, add and delete, the
// filter switch, the cell editors, and a round trip through the device.
#include "sim_device.h"
#include "window_driver.h"

#include <QMessageBox>
#include <QtEndian>
#include <QtTest>
#include <QtWidgets>

namespace {

enum Page { Sff = 0, SffG = 1, Eff = 2, EffG = 3 };
const char *const TableNames[] = {"tableWidget_SFF", "tableWidget_SFF_G", "tableWidget_EFF", "tableWidget_EFF_G"};
const char *const CountNames[] = {"lineEdit_SFF", "lineEdit_SFF_G", "lineEdit_EFF", "lineEdit_EFF_G"};

constexpr int FilterModeOffset = 32;
constexpr int LayoutOffset = 36;   // five words: sff_start .. table_end
constexpr int LayoutBytes = 20;

// One change of a cell: typed into its editor (the channel chosen in the combo
// box) and committed with Enter, or set as text directly.
struct CellEdit
{
    int col = 0;
    QString text;
    bool throughEditor = true;
};
using CellEdits = QList<CellEdit>;
using Words = QList<quint32>;
using Rows = QList<QStringList>;

CellEdit typed(int col, const QString &text) { return {col, text, true}; }
CellEdit setText(int col, const QString &text) { return {col, text, false}; }

void putWord(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

quint32 wordAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// A configuration record with the filter on and the four tables laid out one
// after another from byte 0 with these word counts (complemented byte offsets).
QByteArray configWithTables(quint32 sff, quint32 sffG, quint32 eff, quint32 effG)
{
    QByteArray record = SimDevice::factoryConfigRecord();
    putWord(record, FilterModeOffset, 0);
    const quint32 ends[] = {0, sff, sff + sffG, sff + sffG + eff, sff + sffG + eff + effG};
    for (int i = 0; i < 5; ++i)
        putWord(record, LayoutOffset + 4 * i, ~(4 * ends[i]));
    return record;
}

QByteArray imageOf(const Words &words)
{
    QByteArray image(FilterImageSize, '\0');
    for (int i = 0; i < words.size(); ++i)
        putWord(image, 4 * i, words[i]);
    return image;
}

}

Q_DECLARE_METATYPE(CellEdits)

class TestFilterEdit : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;

    DeviceSession &session() { return driver.window().device(); }
    const FilterLists &lists() { return driver.window().filterDocument().lists(); }
    QTableWidget *table(int page) const { return driver.widget<QTableWidget>(TableNames[page]); }
    QString countField(int page) const { return driver.widget<QLineEdit>(CountNames[page])->text(); }
    QProgressBar *usage() const { return driver.widget<QProgressBar>("progressBar_Usage"); }
    QCheckBox *startFilter() const { return driver.widget<QCheckBox>("checkBox_StartFilter"); }
    bool enabled(const char *name) const { return driver.widget<QWidget>(name)->isEnabled(); }

    void connectDevice()
    {
        driver.choosePort(driver.devicePath());
        auto *pages = driver.widget<QTabWidget>("tabWidgetGlobal");
        pages->setCurrentWidget(driver.widget<QWidget>("tabFilter"));
        driver.dialogs().clear();
    }

    // Connects to a device whose configuration holds these tables; the
    // connection reads them.
    void uploadTables(quint32 sff, quint32 sffG, quint32 eff, quint32 effG, const Words &image)
    {
        driver.device().setConfigRecord(configWithTables(sff, sffG, eff, effG));
        driver.device().setFilterImage(imageOf(image));
        connectDevice();
    }

    void showPage(int page) { driver.widget<QTabWidget>("tabWidgetFilter")->setCurrentIndex(page); }

    void add(int page)
    {
        showPage(page);
        driver.widget<QPushButton>("btn_addFilter")->click();
    }

    void deleteRow(int page, int row)
    {
        showPage(page);
        table(page)->setCurrentCell(row, 1);
        driver.widget<QPushButton>("btn_delFilter")->click();
    }

    QStringList rowTexts(int page, int row) const
    {
        QStringList texts;
        for (int col = 0; col < table(page)->columnCount(); ++col) {
            const QTableWidgetItem *item = table(page)->item(row, col);
            texts << (item ? item->text() : QStringLiteral("<none>"));
        }
        return texts;
    }

    Rows allRows(int page) const
    {
        Rows rows;
        for (int r = 0; r < table(page)->rowCount(); ++r)
            rows << rowTexts(page, r);
        return rows;
    }

    // The list slots behind a row: the SFF entry, the SFF_G or EFF word, or
    // the two EFF_G words.
    Words entryOf(int page, int row)
    {
        switch (page) {
        case Sff: return {lists().sff_list[row]};
        case SffG: return {lists().sff_g_list[row]};
        case Eff: return {lists().eff_list[row]};
        default: return {lists().eff_g_list[2 * row], lists().eff_g_list[2 * row + 1]};
        }
    }

    quint32 wordsOf(int page)
    {
        const quint32 counts[] = {lists().sff_count, lists().sff_g_count, lists().eff_count, lists().eff_g_count};
        return counts[page];
    }

    QByteArray layoutFields() { return driver.window().editedConfiguration().toByteArray().mid(LayoutOffset, LayoutBytes); }

    template <typename Editor>
    Editor *openEditor(int page, int row, int col)
    {
        QTableWidget *t = table(page);
        t->editItem(t->item(row, col));
        return qobject_cast<Editor *>(t->indexWidget(t->model()->index(row, col)));
    }

    // Enter commits through the delegate (queued) and closes the editor.
    bool commitWithEnter(QWidget *editor, int page, int row, int col)
    {
        QTest::keyClick(editor, Qt::Key_Enter);
        const QModelIndex index = table(page)->model()->index(row, col);
        return QTest::qWaitFor([&] { return !table(page)->indexWidget(index); }, 1000);
    }

    bool apply(int page, int row, const CellEdit &edit)
    {
        if (!edit.throughEditor) {
            table(page)->item(row, edit.col)->setText(edit.text);
            return true;
        }
        if (edit.col == 0) {
            auto *combo = openEditor<QComboBox>(page, row, 0);
            if (!combo || combo->findText(edit.text) < 0)
                return false;
            combo->setCurrentIndex(combo->findText(edit.text));
            return commitWithEnter(combo, page, row, 0);
        }
        auto *line = openEditor<QLineEdit>(page, row, edit.col);
        if (!line)
            return false;
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, edit.text);
        return commitWithEnter(line, page, row, edit.col);
    }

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
        sim.setConfigRecord(SimDevice::factoryConfigRecord());
        sim.setFilterImage(QByteArray(FilterImageSize, '\0'));
        driver.newWindow();
    }

    // Some cases leave an editor open. Closing the window commits it while the
    // window is whole, as leaving the program does; destroying the shown
    // window would commit it into a half-destroyed one.
    void cleanup()
    {
        driver.window().close();
    }

    void switchTurnsThePageOnAndOff()
    {
        connectDevice();
        QVERIFY(!startFilter()->isChecked());
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 3u);

        startFilter()->click();
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 0u);
        for (const char *name : {"tabWidgetFilter", "btn_addFilter", "btn_delFilter"})
            QVERIFY2(enabled(name), name);

        add(Eff);
        startFilter()->click();
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 3u);
        for (const char *name : {"tabWidgetFilter", "btn_addFilter", "btn_delFilter"})
            QVERIFY2(!enabled(name), name);
        // Switching off only greys the tables out.
        QCOMPARE(table(Eff)->rowCount(), 1);
        QCOMPARE(lists().eff_count, 1u);
    }

    void addOnEmptyTable_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Words>("entries");   // list slots of the new row(s)
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("words");

        QTest::newRow("SFF") << int(Sff) << Rows{{"CAN1", "7FF"}, {"CAN1", "7FF"}}
                             << Words{0x0FFF, 0x0FFF} << "2" << 1;
        QTest::newRow("SFF_G") << int(SffG) << Rows{{"CAN1", "7FF", "7FF", "1"}}
                               << Words{0x0FFF0FFF} << "1" << 1;
        QTest::newRow("EFF") << int(Eff) << Rows{{"CAN1", "1FFFFFFF"}}
                             << Words{0x1FFFFFFF} << "1" << 1;
        QTest::newRow("EFF_G") << int(EffG) << Rows{{"CAN1", "1FFFFFFF", "1FFFFFFF", "1"}}
                               << Words{0x1FFFFFFF, 0x1FFFFFFF} << "1" << 2;
    }

    void addOnEmptyTable()
    {
        QFETCH(int, page);
        QFETCH(Rows, rows);
        QFETCH(Words, entries);
        QFETCH(QString, countText);
        QFETCH(int, words);
        connectDevice();
        startFilter()->click();

        add(page);

        QCOMPARE(driver.dialogs().texts(), QStringList());
        QCOMPARE(allRows(page), rows);
        for (int r = 0; r < rows.size(); ++r) {
            for (int col = 0; col < rows[r].size(); ++col)
                QCOMPARE(table(page)->item(r, col)->textAlignment(), int(Qt::AlignCenter));
        }
        Words stored;
        if (page == Sff)
            stored = {lists().sff_list[0], lists().sff_list[1]};
        else
            stored = entryOf(page, 0);
        QCOMPARE(stored, entries);
        QCOMPARE(wordsOf(page), quint32(words));
        QCOMPARE(countField(page), countText);
        QCOMPARE(lists().filter_total, quint32(words));
        QCOMPARE(usage()->value(), words);
        QCOMPARE(driver.window().editedConfiguration().table_end(), ~quint32(4 * words));
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 0u);

        // The adding flag is cleared: a later start edit orders the range and
        // counts it again.
        if (page == SffG || page == EffG) {
            table(page)->item(0, 1)->setText(QStringLiteral("10"));
            QCOMPARE(rowTexts(page, 0)[3], QString::number((page == SffG ? 0x7FF : 0x1FFFFFFF) - 0x10 + 1));
        }
    }

    void addAtTheEndOfTheImage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("wordsInUse");
        QTest::addColumn<bool>("added");

        const char *const names[] = {"SFF", "SFF_G", "EFF", "EFF_G"};
        for (int page = Sff; page <= EffG; ++page) {
            // An EFF_G row takes two words: with one free word it does not fit.
            QTest::addRow("%s, 511 words", names[page]) << page << 511 << (page != EffG);
            QTest::addRow("%s, 512 words", names[page]) << page << 512 << false;
        }
    }

    void addAtTheEndOfTheImage()
    {
        QFETCH(int, page);
        QFETCH(int, wordsInUse);
        QFETCH(bool, added);
        // Every table holds entries; the SFF table takes what is left.
        const quint32 sff = quint32(wordsInUse) - 100 - 100 - 210;
        Words image;
        for (int w = 0; w < wordsInUse; ++w)
            image << quint32(w);
        uploadTables(sff, 100, 100, 210, image);
        QCOMPARE(lists().filter_total, quint32(wordsInUse));
        QCOMPARE(usage()->value(), wordsInUse);
        const QByteArray layoutBefore = layoutFields();
        const quint32 countsBefore[] = {lists().sff_count, lists().sff_g_count, lists().eff_count, lists().eff_g_count};
        int rowsBefore[4];
        for (int t = Sff; t <= EffG; ++t)
            rowsBefore[t] = table(t)->rowCount();

        add(page);

        if (added) {
            QCOMPARE(driver.dialogs().texts(), QStringList());
            QCOMPARE(table(page)->rowCount(), rowsBefore[page] + (page == Sff ? 2 : 1));
            QCOMPARE(wordsOf(page), countsBefore[page] + 1);
            QCOMPARE(lists().filter_total, 512u);
            QCOMPARE(usage()->value(), usage()->maximum());
            QCOMPARE(driver.window().editedConfiguration().table_end(), ~quint32(4 * 512));
            return;
        }
        QCOMPARE(driver.dialogs().texts(),
                 QStringList{WindowDriver::shown("Pelo", "CAN receiver filter table is full!")});
        const ModalCatcher::Seen box = driver.dialogs().seen().first();
        QCOMPARE(box.title, QStringLiteral("Zelvan"));
        QCOMPARE(box.icon, int(QMessageBox::Information));
        for (int t = Sff; t <= EffG; ++t) {
            QCOMPARE(table(t)->rowCount(), rowsBefore[t]);
            QCOMPARE(wordsOf(t), countsBefore[t]);
        }
        QCOMPARE(lists().filter_total, quint32(wordsInUse));
        QCOMPARE(usage()->value(), wordsInUse);
        QCOMPARE(layoutFields(), layoutBefore);
    }

    void cellRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<CellEdits>("edits");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<Words>("entry");

        // Every row starts with its identifier cells at "1", so that storing
        // a limit can be told from what was there. Edited standard entries
        // carry mark bit 11 (0x0800) and never bit 12.
        QTest::newRow("SFF lower-case hex") << int(Sff) << CellEdits{typed(1, "7ff")}
                                            << QStringList{"CAN1", "7FF"} << Words{0x0FFF};
        QTest::newRow("SFF value") << int(Sff) << CellEdits{typed(1, "123")}
                                   << QStringList{"CAN1", "123"} << Words{0x0923};
        QTest::newRow("SFF zero") << int(Sff) << CellEdits{typed(1, "0")}
                                  << QStringList{"CAN1", "0"} << Words{0x0800};
        QTest::newRow("SFF above limit") << int(Sff) << CellEdits{typed(1, "800")}
                                         << QStringList{"CAN1", "7FF"} << Words{0x0FFF};
        QTest::newRow("SFF emptied") << int(Sff) << CellEdits{setText(1, "")}
                                     << QStringList{"CAN1", "7FF"} << Words{0x0FFF};
        QTest::newRow("SFF not hex") << int(Sff) << CellEdits{setText(1, "12G")}
                                     << QStringList{"CAN1", "7FF"} << Words{0x0FFF};
        QTest::newRow("SFF channel") << int(Sff) << CellEdits{typed(0, "CAN3")}
                                     << QStringList{"CAN3", "1"} << Words{0x4801};

        QTest::newRow("EFF top identifier") << int(Eff) << CellEdits{typed(1, "1fffffff")}
                                            << QStringList{"CAN1", "1FFFFFFF"} << Words{0x1FFFFFFF};
        QTest::newRow("EFF value") << int(Eff) << CellEdits{typed(1, "18fef100")}
                                   << QStringList{"CAN1", "18FEF100"} << Words{0x18FEF100};
        QTest::newRow("EFF above limit") << int(Eff) << CellEdits{typed(1, "20000000")}
                                         << QStringList{"CAN1", "1FFFFFFF"} << Words{0x1FFFFFFF};
        QTest::newRow("EFF emptied") << int(Eff) << CellEdits{setText(1, "")}
                                     << QStringList{"CAN1", "1FFFFFFF"} << Words{0x1FFFFFFF};
        QTest::newRow("EFF channel") << int(Eff) << CellEdits{typed(0, "CAN4")}
                                     << QStringList{"CAN4", "1"} << Words{0x60000001};
        QTest::newRow("EFF unknown channel text") << int(Eff) << CellEdits{setText(0, "can2")}
                                                  << QStringList{"can2", "1"} << Words{0xE0000001};

        QTest::newRow("SFF_G start FFFFFFFF") << int(SffG) << CellEdits{typed(1, "FFFFFFFF")}
                                                          << QStringList{"CAN1", "7FF", "1", "2047"}
                                                          << Words{0x08010FFF};
        QTest::newRow("SFF_G backwards") << int(SffG) << CellEdits{typed(1, "10"), typed(2, "5")}
                                         << QStringList{"CAN1", "10", "5", "12"} << Words{0x08050810};
        QTest::newRow("SFF_G forwards") << int(SffG) << CellEdits{typed(1, "5"), typed(2, "10")}
                                        << QStringList{"CAN1", "5", "10", "12"} << Words{0x08050810};
        QTest::newRow("SFF_G end above limit") << int(SffG) << CellEdits{typed(2, "800")}
                                               << QStringList{"CAN1", "1", "7FF", "2047"} << Words{0x08010FFF};
        QTest::newRow("SFF_G end emptied") << int(SffG) << CellEdits{setText(2, "")}
                                           << QStringList{"CAN1", "1", "7FF", "2047"} << Words{0x08010FFF};
        QTest::newRow("SFF_G channel into both halves") << int(SffG) << CellEdits{typed(0, "CAN3")}
                                                        << QStringList{"CAN3", "1", "1", "1"} << Words{0x48014801};
        QTest::newRow("SFF_G channel, then backwards")
            << int(SffG) << CellEdits{typed(0, "CAN2"), typed(1, "10"), typed(2, "5")}
            << QStringList{"CAN2", "10", "5", "12"} << Words{0x28052810};

        QTest::newRow("EFF_G backwards over the whole range")
            << int(EffG) << CellEdits{typed(1, "1fffffff"), typed(2, "0")}
            << QStringList{"CAN1", "1FFFFFFF", "0", "536870912"} << Words{0x00000000, 0x1FFFFFFF};
        QTest::newRow("EFF_G start above limit") << int(EffG) << CellEdits{typed(1, "20000000")}
                                                 << QStringList{"CAN1", "1FFFFFFF", "1", "536870911"}
                                                 << Words{0x00000001, 0x1FFFFFFF};
        QTest::newRow("EFF_G channel into both words") << int(EffG) << CellEdits{typed(0, "CAN3")}
                                                       << QStringList{"CAN3", "1", "1", "1"}
                                                       << Words{0x40000001, 0x40000001};
        QTest::newRow("EFF_G channel, then backwards")
            << int(EffG) << CellEdits{typed(0, "CAN2"), typed(1, "200"), typed(2, "100")}
            << QStringList{"CAN2", "200", "100", "257"} << Words{0x20000100, 0x20000200};
    }

    void cellRules()
    {
        QFETCH(int, page);
        QFETCH(CellEdits, edits);
        QFETCH(QStringList, cells);
        QFETCH(Words, entry);
        connectDevice();
        startFilter()->click();
        add(page);
        const bool range = page == SffG || page == EffG;
        for (int col = 1; col <= (range ? 2 : 1); ++col)
            QVERIFY(apply(page, 0, setText(col, QStringLiteral("1"))));

        for (const CellEdit &edit : edits)
            QVERIFY2(apply(page, 0, edit), qPrintable(edit.text));

        QCOMPARE(rowTexts(page, 0), cells);
        QCOMPARE(entryOf(page, 0), entry);
        if (page == Sff)
            QCOMPARE(lists().sff_list[1], quint16(0x0FFF));   // the partner row is its own entry
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void rebuildKeepsReceivedMarkBits()
    {
        // SFF entries 0x1123 and 0x3456 and the SFF_G word 0x10051010 carry
        // bit 12 set and bit 11 clear, the opposite of what an edit writes.
        uploadTables(1, 1, 1, 0, {0x34561123, 0x10051010, 0x80000001});

        QCOMPARE(allRows(Sff), (Rows{{"CAN1", "123"}, {"CAN2", "456"}}));
        QCOMPARE(allRows(SffG), (Rows{{"CAN1", "5", "10", "12"}}));
        QCOMPARE(allRows(Eff), (Rows{{"CAN5", "1"}}));
        QCOMPARE(lists().sff_list[0], quint16(0x1123));
        QCOMPARE(lists().sff_list[1], quint16(0x3456));
        QCOMPARE(lists().sff_g_list[0], 0x10051010u);
        QCOMPARE(lists().eff_list[0], 0x80000001u);
    }

    void channelEditSetsMarkBits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<Words>("entry");

        QTest::newRow("SFF entry") << int(Sff) << 0 << "CAN2" << Words{0x2923};
        QTest::newRow("SFF_G word, both halves") << int(SffG) << 0 << "CAN3" << Words{0x48054810};
    }

    void channelEditSetsMarkBits()
    {
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(QString, channel);
        QFETCH(Words, entry);
        uploadTables(1, 1, 0, 0, {0x34561123, 0x10051010});

        QVERIFY(apply(page, row, typed(0, channel)));

        QCOMPARE(rowTexts(page, row)[0], channel);
        QCOMPARE(entryOf(page, row), entry);
        if (page == Sff)
            QCOMPARE(lists().sff_list[1], quint16(0x3456));
    }

    void deleteRemovesTheSffPair_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Rows>("left");
        QTest::addColumn<Words>("entries");

        const Rows firstPair{{"CAN1", "1"}, {"CAN1", "2"}};
        const Rows secondPair{{"CAN1", "3"}, {"CAN1", "4"}};
        QTest::newRow("row 0") << 0 << secondPair << Words{0x0803, 0x0804};
        QTest::newRow("row 1") << 1 << secondPair << Words{0x0803, 0x0804};
        QTest::newRow("row 2") << 2 << firstPair << Words{0x0801, 0x0802};
        QTest::newRow("row 3") << 3 << firstPair << Words{0x0801, 0x0802};
    }

    void deleteRemovesTheSffPair()
    {
        QFETCH(int, row);
        QFETCH(Rows, left);
        QFETCH(Words, entries);
        connectDevice();
        startFilter()->click();
        add(Sff);
        add(Sff);
        for (int r = 0; r < 4; ++r)
            QVERIFY(apply(Sff, r, setText(1, QString::number(r + 1))));

        deleteRow(Sff, row);

        QCOMPARE(allRows(Sff), left);
        QCOMPARE((Words{lists().sff_list[0], lists().sff_list[1]}), entries);
        QCOMPARE(lists().sff_count, 1u);
        QCOMPARE(countField(Sff), QStringLiteral("2"));
        QCOMPARE(lists().filter_total, 1u);
        QCOMPARE(usage()->value(), 1);
        QCOMPARE(driver.window().editedConfiguration().sff_g_start(), ~4u);
        QCOMPARE(driver.window().editedConfiguration().table_end(), ~4u);
        QVERIFY(startFilter()->isChecked());
    }

    void deleteRemovesOneRow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<Rows>("left");
        QTest::addColumn<Words>("entry");   // what row 0 holds afterwards
        QTest::addColumn<QString>("countText");

        QTest::newRow("SFF_G first") << int(SffG) << 0 << Rows{{"CAN1", "2", "7FF", "2046"}}
                                     << Words{0x08020FFF} << "1";
        QTest::newRow("SFF_G second") << int(SffG) << 1 << Rows{{"CAN1", "1", "7FF", "2047"}}
                                      << Words{0x08010FFF} << "1";
        QTest::newRow("EFF first") << int(Eff) << 0 << Rows{{"CAN1", "2"}} << Words{0x00000002} << "1";
        QTest::newRow("EFF second") << int(Eff) << 1 << Rows{{"CAN1", "1"}} << Words{0x00000001} << "1";
        QTest::newRow("EFF_G first") << int(EffG) << 0 << Rows{{"CAN1", "2", "1FFFFFFF", "536870910"}}
                                     << Words{0x00000002, 0x1FFFFFFF} << "1";
        QTest::newRow("EFF_G second") << int(EffG) << 1 << Rows{{"CAN1", "1", "1FFFFFFF", "536870911"}}
                                      << Words{0x00000001, 0x1FFFFFFF} << "1";
    }

    void deleteRemovesOneRow()
    {
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(Rows, left);
        QFETCH(Words, entry);
        QFETCH(QString, countText);
        connectDevice();
        startFilter()->click();
        add(page);
        add(page);
        for (int r = 0; r < 2; ++r)
            QVERIFY(apply(page, r, setText(1, QString::number(r + 1))));

        deleteRow(page, row);

        QCOMPARE(allRows(page), left);
        QCOMPARE(entryOf(page, 0), entry);
        QCOMPARE(wordsOf(page), page == EffG ? 2u : 1u);
        QCOMPARE(countField(page), countText);
        QCOMPARE(lists().filter_total, wordsOf(page));
        QCOMPARE(usage()->value(), int(wordsOf(page)));
        QCOMPARE(driver.window().editedConfiguration().table_end(), ~(4 * wordsOf(page)));
    }

    void deletingTheLastEntrySwitchesTheFilterOff_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("SFF") << int(Sff);
        QTest::newRow("EFF") << int(Eff);
        QTest::newRow("EFF_G") << int(EffG);
    }

    void deletingTheLastEntrySwitchesTheFilterOff()
    {
        QFETCH(int, page);
        connectDevice();
        startFilter()->click();
        add(page);

        deleteRow(page, 0);

        QCOMPARE(table(page)->rowCount(), 0);
        QCOMPARE(lists().filter_total, 0u);
        QCOMPARE(usage()->value(), 0);
        QVERIFY(!startFilter()->isChecked());
        for (const char *name : {"tabWidgetFilter", "btn_addFilter", "btn_delFilter"})
            QVERIFY2(!enabled(name), name);
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 3u);
    }

    void deleteWithoutCurrentRow()
    {
        connectDevice();
        startFilter()->click();
        add(Eff);
        add(Eff);
        showPage(Eff);
        table(Eff)->setCurrentIndex(QModelIndex());
        QCOMPARE(table(Eff)->currentRow(), -1);

        driver.widget<QPushButton>("btn_delFilter")->click();

        QCOMPARE(table(Eff)->rowCount(), 2);
        QCOMPARE(lists().eff_count, 2u);
        QCOMPARE(usage()->value(), 2);
        QVERIFY(startFilter()->isChecked());
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 0u);
    }

    void deleteOnEmptyTablesSwitchesTheFilterOff()
    {
        connectDevice();
        startFilter()->click();
        QVERIFY(enabled("btn_delFilter"));

        driver.widget<QPushButton>("btn_delFilter")->click();

        QVERIFY(!startFilter()->isChecked());
        QVERIFY(!enabled("tabWidgetFilter"));
        QCOMPARE(driver.window().editedConfiguration().filter_mode(), 3u);
    }

    void channelChoicesFollowTheModel_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("four channels") << quint32(0x0107) << QStringList{"CAN1", "CAN2", "CAN3", "CAN4"};
        QTest::newRow("two channels") << quint32(0x0108) << QStringList{"CAN1", "CAN2"};
    }

    void channelChoicesFollowTheModel()
    {
        QFETCH(quint32, productType);
        QFETCH(QStringList, choices);
        driver.device().setProductType(productType);
        connectDevice();
        startFilter()->click();
        add(SffG);

        auto *combo = openEditor<QComboBox>(SffG, 0, 0);
        QVERIFY(combo);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        QCOMPARE(offered, choices);
        QVERIFY(!combo->isEditable());
    }

    void channelEditorOpensOnTheCellText_data()
    {
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("selected");
        QTest::newRow("CAN1") << "CAN1" << "CAN1";
        QTest::newRow("CAN4") << "CAN4" << "CAN4";
        QTest::newRow("CAN5, a code the combo does not offer") << "CAN5" << "CAN1";
        QTest::newRow("lower case") << "can3" << "CAN1";
    }

    void channelEditorOpensOnTheCellText()
    {
        QFETCH(QString, cellText);
        QFETCH(QString, selected);
        connectDevice();
        startFilter()->click();
        add(Eff);
        QVERIFY(apply(Eff, 0, setText(0, cellText)));

        auto *combo = openEditor<QComboBox>(Eff, 0, 0);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), selected);
    }

    void uploadedChannelCodeFourOpensOnCan1()
    {
        uploadTables(0, 0, 1, 0, {0x80000001});
        QCOMPARE(rowTexts(Eff, 0)[0], QStringLiteral("CAN5"));

        auto *combo = openEditor<QComboBox>(Eff, 0, 0);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("CAN1"));
    }

    void identifierEditorTakesHexOnly()
    {
        connectDevice();
        startFilter()->click();
        add(EffG);
        QVERIFY(apply(EffG, 0, setText(2, QStringLiteral("abc"))));

        auto *end = openEditor<QLineEdit>(EffG, 0, 2);
        QVERIFY(end);
        QCOMPARE(end->text(), QStringLiteral("ABC"));
        QCOMPARE(end->maxLength(), 8);
        QVERIFY(!end->hasFrame());

        QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(end, QStringLiteral("1g2G-x"));
        QCOMPARE(end->text(), QStringLiteral("12"));
        QTest::keyClicks(end, QStringLiteral("3456789A"));
        QCOMPARE(end->text(), QStringLiteral("12345678"));
    }

    // An identifier cell emptied in its editor is an edit like any other: the
    // cell goes back to the table's limit however the editor is left, and
    // Escape keeps what the cell held. Each row starts from identifiers "1".
    void emptiedIdentifierCellResetsToTheLimit_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("leave");   // the key that leaves the editor; 0: a click on the channel cell
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<Words>("packed");   // the first words of the packed image

        struct Cell
        {
            const char *name;
            Page page;
            int col;
            QStringList reset, kept;
            Words resetWords, keptWords;
        };
        // A packed SFF pair puts the smaller entry in the high half, an SFF_G
        // word its start; an EFF_G pair is the start word, then the end word.
        const Cell cells[] = {
            {"SFF", Sff, 1, {"CAN1", "7FF"}, {"CAN1", "1"}, {0x0FFF0FFF}, {0x08010FFF}},
            {"SFF_G start", SffG, 1, {"CAN1", "7FF", "1", "2047"}, {"CAN1", "1", "1", "1"},
             {0x08010FFF}, {0x08010801}},
            {"SFF_G end", SffG, 2, {"CAN1", "1", "7FF", "2047"}, {"CAN1", "1", "1", "1"},
             {0x08010FFF}, {0x08010801}},
            {"EFF", Eff, 1, {"CAN1", "1FFFFFFF"}, {"CAN1", "1"}, {0x1FFFFFFF}, {0x00000001}},
            {"EFF_G start", EffG, 1, {"CAN1", "1FFFFFFF", "1", "536870911"}, {"CAN1", "1", "1", "1"},
             {0x00000001, 0x1FFFFFFF}, {0x00000001, 0x00000001}},
            {"EFF_G end", EffG, 2, {"CAN1", "1", "1FFFFFFF", "536870911"}, {"CAN1", "1", "1", "1"},
             {0x00000001, 0x1FFFFFFF}, {0x00000001, 0x00000001}},
        };
        const struct
        {
            const char *name;
            int key;
        } ways[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Tab", Qt::Key_Tab},
                    {"click elsewhere", 0}, {"Escape", Qt::Key_Escape}};
        for (quint32 productType : {0x0107u, 0x0108u}) {
            for (const Cell &cell : cells) {
                for (const auto &way : ways) {
                    const bool kept = way.key == Qt::Key_Escape;
                    QTest::addRow("%04x %s, %s", productType, cell.name, way.name)
                        << productType << int(cell.page) << cell.col << way.key
                        << (kept ? cell.kept : cell.reset) << (kept ? cell.keptWords : cell.resetWords);
                }
            }
        }
    }

    void emptiedIdentifierCellResetsToTheLimit()
    {
        QFETCH(quint32, productType);
        QFETCH(int, page);
        QFETCH(int, col);
        QFETCH(int, leave);
        QFETCH(QStringList, cells);
        QFETCH(Words, packed);
        driver.device().setProductType(productType);
        connectDevice();
        startFilter()->click();
        add(page);
        const bool range = page == SffG || page == EffG;
        for (int c = 1; c <= (range ? 2 : 1); ++c)
            QVERIFY(apply(page, 0, setText(c, QStringLiteral("1"))));
        // Focus, which Tab and the click move, only moves in the active window.
        driver.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&driver.window()));
        QTableWidget *t = table(page);
        const QModelIndex index = t->model()->index(0, col);
        const QPoint cell = t->visualRect(index).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell);
        auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(index));
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());

        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->text(), QString());
        if (leave) {
            QTest::keyClick(editor, Qt::Key(leave));
        } else {
            const QPoint channelCell = t->visualRect(t->model()->index(0, 0)).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, channelCell);
        }
        // Return and Enter commit queued, when the editor closes.
        QVERIFY(QTest::qWaitFor([&] { return !t->indexWidget(index); }, 1000));

        QCOMPARE(rowTexts(page, 0), cells);
        FilterImage image;
        driver.window().filterDocument().pack(image);
        Words words;
        for (int w = 0; w < packed.size(); ++w)
            words << image.word(w);
        QCOMPARE(words, packed);
        QCOMPARE(driver.dialogs().texts(), QStringList());
    }

    void onlyIdCountCellsHaveNoEditor_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("editor");
        QTest::newRow("SFF_G start") << int(SffG) << 1 << true;
        QTest::newRow("SFF_G ID Count") << int(SffG) << 3 << false;
        QTest::newRow("EFF_G end") << int(EffG) << 2 << true;
        QTest::newRow("EFF_G ID Count") << int(EffG) << 3 << false;
    }

    void onlyIdCountCellsHaveNoEditor()
    {
        QFETCH(int, page);
        QFETCH(int, col);
        QFETCH(bool, editor);
        connectDevice();
        startFilter()->click();
        add(page);
        QTableWidget *t = table(page);
        const QModelIndex index = t->model()->index(0, col);

        const QPoint cell = t->visualRect(index).center();
        // The view opens editors only on a double click where the press before it landed.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell);

        QCOMPARE(t->indexWidget(index) != nullptr, editor);
    }

    void downloadThenUploadShowsThePackedOrder()
    {
        connectDevice();
        startFilter()->click();
        add(Sff);
        QVERIFY(apply(Sff, 0, typed(0, "CAN2")));
        QVERIFY(apply(Sff, 0, typed(1, "456")));
        QVERIFY(apply(Sff, 1, typed(1, "123")));
        add(SffG);
        QVERIFY(apply(SffG, 0, typed(1, "100")));
        QVERIFY(apply(SffG, 0, typed(2, "1ff")));
        add(Eff);
        QVERIFY(apply(Eff, 0, typed(0, "CAN2")));
        QVERIFY(apply(Eff, 0, typed(1, "18fef100")));
        add(Eff);
        QVERIFY(apply(Eff, 1, typed(1, "5")));
        add(EffG);
        QVERIFY(apply(EffG, 0, typed(0, "CAN2")));
        QVERIFY(apply(EffG, 0, typed(1, "300")));
        QVERIFY(apply(EffG, 0, typed(2, "400")));
        add(EffG);
        QVERIFY(apply(EffG, 1, typed(1, "100")));
        QVERIFY(apply(EffG, 1, typed(2, "200")));

        driver.widget<QPushButton>("btn_download")->click();

        QCOMPARE(driver.dialogs().texts(),
                 QStringList{WindowDriver::shown("Pelo", "Downloaded to the device successfully!")});
        const QByteArray image = driver.device().filterImage();
        Words written;
        for (int w = 0; w < 8; ++w)
            written << wordAt(image, 4 * w);
        QCOMPARE(written, (Words{0x09232C56,                           // SFF: smaller entry on top
                                 0x090009FF,                           // SFF_G
                                 0x00000005, 0x38FEF100,               // EFF by channel, then identifier
                                 0x00000100, 0x00000200, 0x20000300, 0x20000400}));   // EFF_G pairs
        const QByteArray config = driver.device().configRecord();
        QCOMPARE(wordAt(config, FilterModeOffset), 0u);
        Words layout;
        for (int i = 0; i < 5; ++i)
            layout << wordAt(config, LayoutOffset + 4 * i);
        QCOMPARE(layout, (Words{0xFFFFFFFF, 0xFFFFFFFB, 0xFFFFFFF7, 0xFFFFFFEF, 0xFFFFFFDF}));
        // Packing sorted copies: the rows keep the order they were entered in.
        QCOMPARE(rowTexts(Eff, 0), (QStringList{"CAN2", "18FEF100"}));

        driver.dialogs().clear();
        driver.widget<QPushButton>("btn_upload")->click();

        QCOMPARE(driver.dialogs().texts(),
                 QStringList{WindowDriver::shown("Pelo", "Upload to device configuration information was successfully!")});
        QCOMPARE(allRows(Sff), (Rows{{"CAN2", "456"}, {"CAN1", "123"}}));
        QCOMPARE(allRows(SffG), (Rows{{"CAN1", "100", "1FF", "256"}}));
        QCOMPARE(allRows(Eff), (Rows{{"CAN1", "5"}, {"CAN2", "18FEF100"}}));
        QCOMPARE(allRows(EffG), (Rows{{"CAN1", "100", "200", "257"}, {"CAN2", "300", "400", "257"}}));
        QCOMPARE((Words{lists().sff_list[0], lists().sff_list[1]}), (Words{0x2C56, 0x0923}));
        QCOMPARE(lists().sff_g_list[0], 0x090009FFu);
        for (int t = Sff; t <= EffG; ++t)
            QCOMPARE(countField(t), QStringLiteral("%1").arg(t == SffG ? 1 : 2));
        QCOMPARE(usage()->value(), 8);
        QVERIFY(startFilter()->isChecked());
    }
};

QTEST_MAIN(TestFilterEdit)
#include "tst_filter_edit.moc"
