// SPDX-License-Identifier: Apache-2.0
// Checks the widget tree of the main window form: names, classes, parents,
// texts, geometry and design-time state. The checks only look objects up by
// name in the window they are given, so they run on any QMainWindow that was
// set up with the form.

#include "ui_pelo.h"

#include <QtTest>
#include <QtWidgets>

#include <map>
#include <optional>

namespace {

const QString kWindow = QStringLiteral("PeloClass");

const QStringList kBitRates = {
    "Custom",   "5 Kbps",   "10 Kbps",  "20 Kbps",  "40 Kbps",
    "50 Kbps",  "100 Kbps", "125 Kbps", "200 Kbps", "250 Kbps",
    "400 Kbps", "500 Kbps", "666 Kbps", "800 Kbps", "1000 Kbps",
};

const QStringList kStatusFlags = {"RBS", "DOS", "TBS", "TCS", "RS", "TS", "ES", "BS"};
const QStringList kStatusCounters = {"RxERR", "TxERR"};

const QStringList kFilterTables = {"tableWidget_SFF", "tableWidget_SFF_G",
                                   "tableWidget_EFF", "tableWidget_EFF_G"};

constexpr Qt::Alignment kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

struct Node
{
    QString name;
    QString className;
    QString parent;
    std::optional<QString> text; // only for widgets that show a text
};

QString statusField(int channel, const QString &field)
{
    return QStringLiteral("lineEdit_CH%1_%2").arg(channel).arg(field);
}

// The other channels a router group box offers, in rising order.
QList<int> otherChannels(int channel)
{
    QList<int> others;
    for (int m = 1; m <= 4; ++m)
        if (m != channel)
            others << m;
    return others;
}

QList<Node> expectedTree()
{
    QList<Node> tree;
    auto add = [&tree](const QString &name, const char *className, const QString &parent,
                       std::optional<QString> text = std::nullopt) {
        tree.append({name, QString::fromLatin1(className), parent, std::move(text)});
    };

    add("centralWidget", "QWidget", kWindow);

    add("groupBox", "QGroupBox", "centralWidget", "");
    add("label", "QLabel", "groupBox", "Connect:");
    add("comboBox_port", "QComboBox", "groupBox");
    add("btn_download", "QPushButton", "groupBox", "Download");
    add("btn_upload", "QPushButton", "groupBox", "Upload");

    add("tabWidgetGlobal", "QTabWidget", "centralWidget");

    add("tabGeneral", "QWidget", "tabWidgetGlobal", "Gerneral");
    add("label_devinfo", "QLabel", "tabGeneral", "Device informatons");
    add("tableWidget_devinfo", "QTableWidget", "tabGeneral");
    add("line", "QFrame", "tabGeneral");
    for (int n = 1; n <= 4; ++n) {
        add(QStringLiteral("label_ch%1bps").arg(n), "QLabel", "tabGeneral",
            QStringLiteral("Bps of CH%1").arg(n) + QChar(0xFF1A));
        add(QStringLiteral("comboBox_ch%1bps").arg(n), "QComboBox", "tabGeneral");
        add(QStringLiteral("lineEdit_ch%1bps").arg(n), "QLineEdit", "tabGeneral", "FFFFFFFF");
        add(QStringLiteral("label_ch1bps_%1").arg(n + 1), "QLabel", "tabGeneral", "HEX");
        add(QStringLiteral("btn_calc%1").arg(n), "QPushButton", "tabGeneral", "Calc...");
    }

    add("tabFilter", "QWidget", "tabWidgetGlobal", "Filter");
    add("checkBox_StartFilter", "QCheckBox", "tabFilter", "start acceptance filter");
    add("tabWidgetFilter", "QTabWidget", "tabFilter");
    for (const char *kind : {"SFF", "SFF_G", "EFF", "EFF_G"}) {
        const QString page = QStringLiteral("tab_%1").arg(kind);
        add(page, "QWidget", "tabWidgetFilter", QString::fromLatin1(kind));
        add(QStringLiteral("tableWidget_%1").arg(kind), "QTableWidget", page);
    }
    add("btn_addFilter", "QPushButton", "tabFilter", "Add");
    add("btn_delFilter", "QPushButton", "tabFilter", "Delete");
    add("groupBox_14", "QGroupBox", "tabFilter", "Filter Count");
    add("label_SFF", "QLabel", "groupBox_14", "SFF:");
    add("lineEdit_SFF", "QLineEdit", "groupBox_14", "0");
    add("label_SFF_G", "QLabel", "groupBox_14", "SFF_G:");
    add("lineEdit_SFF_G", "QLineEdit", "groupBox_14", "0");
    add("label_EFF", "QLabel", "groupBox_14", "EFF:");
    add("lineEdit_EFF", "QLineEdit", "groupBox_14", "0");
    add("label_SFF_G_2", "QLabel", "groupBox_14", "EFF_G:");
    add("lineEdit_EFF_G", "QLineEdit", "groupBox_14", "0");
    add("label_Usage", "QLabel", "tabFilter", "Filter Usage Rate");
    add("progressBar_Usage", "QProgressBar", "tabFilter");

    add("tabStatus", "QWidget", "tabWidgetGlobal", "Status");
    for (const QString &field : kStatusFlags + kStatusCounters)
        add("label_" + field, "QLabel", "tabStatus", field);
    for (int n = 1; n <= 4; ++n) {
        add(QStringLiteral("label_CH%1").arg(n), "QLabel", "tabStatus", QStringLiteral("CH%1").arg(n));
        for (const QString &field : kStatusFlags + kStatusCounters)
            add(statusField(n, field), "QLineEdit", "tabStatus", "0");
    }
    add("line_3", "QFrame", "tabStatus");
    add("btn_refresh", "QPushButton", "tabStatus", "Refresh");
    add("btn_autofresh", "QPushButton", "tabStatus", "Auto Catch Status");
    add("btn_stopfresh", "QPushButton", "tabStatus", "Stop Auto Catch");
    add("groupBox_2", "QGroupBox", "tabStatus", "");
    const QStringList legend = {
        "RBS: Receive buffer Status", "DOS: Data Overflow Status",
        "TBS: Tansmit buffer Status", "TCS: Tansmit Complete Status",
        "RS: Receive Status",         "TS: Tansmit Status",
        "ES: Error Status",           "BS: Bus Status",
    };
    for (int i = 0; i < legend.size(); ++i)
        add(QStringLiteral("label_CH1_%1").arg(i + 2), "QLabel", "groupBox_2", legend.at(i));

    add("tabRoute", "QWidget", "tabWidgetGlobal", "Router");
    for (int n = 1; n <= 4; ++n) {
        const QString box = QStringLiteral("groupBox_CH%1").arg(n);
        add(box, "QGroupBox", "tabRoute", QStringLiteral("CH%1").arg(n));
        for (int m : otherChannels(n))
            add(QStringLiteral("checkBox_CH%1%2").arg(n).arg(m), "QCheckBox", box,
                QStringLiteral("CH%1").arg(m));
    }

    add("menuBar", "QMenuBar", kWindow);
    add("menuFile", "QMenu", "menuBar", "&File");
    add("menuTools", "QMenu", "menuBar", "&Tool");
    add("menuHelp", "QMenu", "menuBar", "&Help");
    add("menuLanguage", "QMenu", "menuBar", "&Language");
    add("statusBar", "QStatusBar", kWindow);

    add("importAct", "QAction", kWindow, "Import");
    add("exportAct", "QAction", kWindow, "Export");
    add("exitAct", "QAction", kWindow, "E&xit");
    add("defaultAct", "QAction", kWindow, "Reset");
    add("aboutAct", "QAction", kWindow, "About");
    add("englishAct", "QAction", kWindow, "English");
    add("chineseAct", "QAction", kWindow, QString::fromUtf8("简体中文"));
    return tree;
}

// A tab page is reparented into the tab widget's internal stack; in the form
// it belongs to the tab widget itself.
QObject *formParent(const QObject *object)
{
    QObject *parent = object->parent();
    if (qobject_cast<QStackedWidget *>(parent) && qobject_cast<QTabWidget *>(parent->parent()))
        return parent->parent();
    return parent;
}

std::optional<QString> shownText(QObject *object)
{
    if (auto *window = qobject_cast<QMainWindow *>(object))
        return window->windowTitle();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->text();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    if (auto *tabs = qobject_cast<QTabWidget *>(formParent(object)))
        return tabs->tabText(tabs->indexOf(static_cast<QWidget *>(object)));
    return std::nullopt;
}

QString describe(const std::optional<QString> &text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("<no text>");
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QStringList headerTexts(const QTableWidget *table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// Menu entries by object name, separators as "-".
QStringList entryNames(const QWidget *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Brings the tab pages that hold a widget to the front for as long as it
// lives: a page that was never current has not been given its real size.
class PagesInFront
{
public:
    explicit PagesInFront(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(formParent(w))) {
                m_previous.append({tabs, tabs->currentIndex()});
                tabs->setCurrentWidget(w);
            }
        }
    }
    ~PagesInFront()
    {
        for (auto it = m_previous.crbegin(); it != m_previous.crend(); ++it)
            it->first->setCurrentIndex(it->second);
    }
    PagesInFront(const PagesInFront &) = delete;
    PagesInFront &operator=(const PagesInFront &) = delete;

private:
    QList<QPair<QTabWidget *, int>> m_previous;
};

enum Relation { LeftOf, Above, Heads };

const char *relationName(Relation relation)
{
    switch (relation) {
    case LeftOf: return "left of";
    case Above: return "above";
    case Heads: return "heads the column of";
    }
    return "?";
}

} // namespace

Q_DECLARE_METATYPE(Relation)

class FormChecks : public QObject
{
    Q_OBJECT

public:
    explicit FormChecks(QMainWindow *window) : m_window(window) {}

private slots:
    void initTestCase();

    void widgetTree_data();
    void widgetTree();
    void noUnlistedWidgetsOrActions();

    void windowTitleAndBackground();
    void windowHasFixedSize();
    void menuBarAndStatusBar();
    void outerRectangles();
    void mainTabsAreFixed();
    void tabPages_data();
    void tabPages();

    void comboBoxes_data();
    void comboBoxes();
    void tableHeaders_data();
    void tableHeaders();
    void deviceInfoTable();
    void filterTableSettings_data();
    void filterTableSettings();

    void menuBarOrder();
    void menuEntries_data();
    void menuEntries();

    void onlyAddAndDeleteStartDisabled();
    void checkBoxesStartUnchecked();
    void usageBarStartsAtZero();
    void lineEditSettings_data();
    void lineEditSettings();

    void containersUseAbsolutePositions();
    void placement_data();
    void placement();
    void childrenInsideContainerWithoutOverlap_data();
    void childrenInsideContainerWithoutOverlap();
    void textsFit_data();
    void textsFit();

private:
    template <typename T>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    QRect rectInWindow(const QWidget *widget) const
    {
        return QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
    }
    static QRect usableRect(const QWidget *container);

    QMainWindow *m_window;
};

void FormChecks::initTestCase()
{
    QVERIFY(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void FormChecks::widgetTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    for (const Node &node : expectedTree())
        QTest::newRow(qPrintable(node.name)) << node.name << node.className << node.parent
                                             << node.text.has_value() << node.text.value_or(QString());
}

void FormChecks::widgetTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(bool, hasText);
    QFETCH(QString, text);

    const QList<QObject *> matches = m_window->findChildren<QObject *>(name);
    QCOMPARE(matches.size(), 1);
    QObject *object = matches.first();

    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QObject *parent = formParent(object);
    QVERIFY(parent);
    QCOMPARE(parent->objectName(), parentName);

    const std::optional<QString> expected = hasText ? std::optional<QString>(text) : std::nullopt;
    const std::optional<QString> actual = shownText(object);
    QVERIFY2(actual == expected,
             qPrintable(QStringLiteral("shows %1, expected %2").arg(describe(actual), describe(expected))));
}

void FormChecks::noUnlistedWidgetsOrActions()
{
    QSet<QString> expected;
    for (const Node &node : expectedTree())
        expected.insert(node.name);

    // Qt names the parts of its own widgets "qt_..."; what they hold (the
    // scroll buttons of a tab bar, for one) is not part of the form either.
    auto ownedByForm = [&](const QObject *object) {
        const QObject *parent = formParent(object);
        return !object->objectName().startsWith(QLatin1String("qt_"))
               && (parent == m_window || expected.contains(parent->objectName()));
    };
    QStringList unlisted;
    for (QObject *object : m_window->findChildren<QObject *>()) {
        const QString name = object->objectName();
        const bool formObject = object->isWidgetType() || qobject_cast<QAction *>(object);
        if (formObject && !name.isEmpty() && ownedByForm(object) && !expected.contains(name))
            unlisted << name;
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable("unlisted objects: " + unlisted.join(", ")));
}

void FormChecks::windowTitleAndBackground()
{
    QCOMPARE(m_window->objectName(), kWindow);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pelo"));
    QVERIFY(m_window->autoFillBackground());
    QCOMPARE(m_window->centralWidget(), find<QWidget>("centralWidget"));
}

void FormChecks::windowHasFixedSize()
{
    const QSize fixed(420, 475);
    QCOMPARE(m_window->size(), fixed);
    QCOMPARE(m_window->minimumSize(), fixed);
    QCOMPARE(m_window->maximumSize(), fixed);

    m_window->resize(600, 700);
    QCOMPARE(m_window->size(), fixed);
    m_window->resize(300, 200);
    QCOMPARE(m_window->size(), fixed);
}

void FormChecks::menuBarAndStatusBar()
{
    auto *menuBar = find<QMenuBar>("menuBar");
    QVERIFY(menuBar);
    QCOMPARE(m_window->menuBar(), menuBar);
    QVERIFY(!menuBar->isNativeMenuBar());
    QCOMPARE(menuBar->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(menuBar->width(), m_window->width());

    auto *statusBar = find<QStatusBar>("statusBar");
    QVERIFY(statusBar);
    QCOMPARE(m_window->statusBar(), statusBar);
    QCOMPARE(statusBar->geometry().bottom(), m_window->height() - 1);

    QVERIFY(m_window->findChildren<QToolBar *>().isEmpty());
    QVERIFY(m_window->findChildren<QActionGroup *>().isEmpty());
}

void FormChecks::outerRectangles()
{
    auto *strip = find<QGroupBox>("groupBox");
    auto *tabs = find<QTabWidget>("tabWidgetGlobal");
    QVERIFY(strip);
    QVERIFY(tabs);
    QCOMPARE(strip->geometry(), QRect(10, 9, 401, 41));
    QCOMPARE(tabs->geometry(), QRect(10, 60, 401, 361));
}

void FormChecks::mainTabsAreFixed()
{
    auto *tabs = find<QTabWidget>("tabWidgetGlobal");
    QVERIFY(tabs);
    QCOMPARE(tabs->tabShape(), QTabWidget::Rounded);
    QVERIFY(!tabs->tabsClosable());
    QVERIFY(!tabs->isMovable());
}

void FormChecks::tabPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("tabWidgetGlobal") << "tabWidgetGlobal"
                                     << QStringList{"tabGeneral", "tabFilter", "tabStatus", "tabRoute"}
                                     << QStringList{"Gerneral", "Filter", "Status", "Router"};
    QTest::newRow("tabWidgetFilter") << "tabWidgetFilter"
                                     << QStringList{"tab_SFF", "tab_SFF_G", "tab_EFF", "tab_EFF_G"}
                                     << QStringList{"SFF", "SFF_G", "EFF", "EFF_G"};
}

void FormChecks::tabPages()
{
    QFETCH(QString, name);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, titles);
    auto *tabs = find<QTabWidget>(name);
    QVERIFY(tabs);

    QStringList actualPages, actualTitles;
    for (int i = 0; i < tabs->count(); ++i) {
        actualPages << tabs->widget(i)->objectName();
        actualTitles << tabs->tabText(i);
    }
    QCOMPARE(actualPages, pages);
    QCOMPARE(actualTitles, titles);
    QCOMPARE(tabs->currentIndex(), 0);
}

void FormChecks::comboBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("comboBox_port") << "comboBox_port" << false << QStringList{};
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("comboBox_ch%1bps").arg(n);
        QTest::newRow(qPrintable(name)) << name << true << kBitRates;
    }
}

void FormChecks::comboBoxes()
{
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QFETCH(QStringList, entries);
    auto *combo = find<QComboBox>(name);
    QVERIFY(combo);

    QCOMPARE(combo->isEditable(), editable);
    QVERIFY(combo->hasFrame());
    QCOMPARE(itemTexts(combo), entries);
    QCOMPARE(combo->currentIndex(), entries.isEmpty() ? -1 : 0);
}

void FormChecks::tableHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("rows");
    const QStringList single = {"Channel", "ID(HEX)"};
    const QStringList range = {"Channel", "Start ID(HEX)", "End ID(HEX)", "ID Count"};
    QTest::newRow("tableWidget_devinfo") << "tableWidget_devinfo" << QStringList{"Name", "Describe"} << 4;
    QTest::newRow("tableWidget_SFF") << "tableWidget_SFF" << single << 0;
    QTest::newRow("tableWidget_SFF_G") << "tableWidget_SFF_G" << range << 0;
    QTest::newRow("tableWidget_EFF") << "tableWidget_EFF" << single << 0;
    QTest::newRow("tableWidget_EFF_G") << "tableWidget_EFF_G" << range << 0;
}

void FormChecks::tableHeaders()
{
    QFETCH(QString, name);
    QFETCH(QStringList, headers);
    QFETCH(int, rows);
    auto *table = find<QTableWidget>(name);
    QVERIFY(table);

    QCOMPARE(table->columnCount(), headers.size());
    QCOMPARE(headerTexts(table), headers);
    QCOMPARE(table->rowCount(), rows);
}

void FormChecks::deviceInfoTable()
{
    auto *table = find<QTableWidget>("tableWidget_devinfo");
    QVERIFY(table);

    const QStringList names = {"Product Type", "Firware Version", "Component ID", "Serial NO."};
    QCOMPARE(table->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        const QTableWidgetItem *name = table->item(row, 0);
        QVERIFY2(name, qPrintable(QStringLiteral("row %1 has no name item").arg(row)));
        QCOMPARE(name->text(), names.at(row));
        const QTableWidgetItem *value = table->item(row, 1);
        QVERIFY(!value || value->text().isEmpty());
    }

    QVERIFY(table->alternatingRowColors());
    QVERIFY(!table->showGrid());
    QVERIFY(table->wordWrap());
    QVERIFY(!table->isCornerButtonEnabled());
    QCOMPARE(table->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QVERIFY(table->horizontalHeader()->isHidden());
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(!table->hasMouseTracking());
    QVERIFY(!table->acceptDrops());
    QCOMPARE(table->focusPolicy(), Qt::WheelFocus);
}

void FormChecks::filterTableSettings_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kFilterTables)
        QTest::newRow(qPrintable(name)) << name;
}

void FormChecks::filterTableSettings()
{
    QFETCH(QString, name);
    auto *table = find<QTableWidget>(name);
    QVERIFY(table);

    QVERIFY(table->autoFillBackground());
    QCOMPARE(table->frameShape(), QFrame::StyledPanel);
    QCOMPARE(table->frameShadow(), QFrame::Sunken);
    QCOMPARE(table->lineWidth(), 0);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(table->tabKeyNavigation());
    QCOMPARE(table->autoScrollMargin(), 4);
    QVERIFY(table->showDropIndicator());
    QVERIFY(table->dragDropOverwriteMode());
    QCOMPARE(table->verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerItem);
    QVERIFY(table->showGrid());
    QCOMPARE(table->gridStyle(), Qt::DotLine);
    QVERIFY(table->isSortingEnabled());
    QVERIFY(!table->isCornerButtonEnabled());

    const QHeaderView *horizontal = table->horizontalHeader();
    QCOMPARE(horizontal->defaultSectionSize(), 100);
    QVERIFY(horizontal->highlightSections());
    QVERIFY(horizontal->isSortIndicatorShown());
    QVERIFY(horizontal->stretchLastSection());

    const QHeaderView *vertical = table->verticalHeader();
    QVERIFY(vertical->isHidden());
    QCOMPARE(vertical->defaultSectionSize(), 22);
    QCOMPARE(vertical->minimumSectionSize(), 21);
    QVERIFY(!vertical->stretchLastSection());
}

void FormChecks::menuBarOrder()
{
    auto *menuBar = find<QMenuBar>("menuBar");
    QVERIFY(menuBar);

    QStringList menus, titles;
    for (const QAction *action : menuBar->actions()) {
        QVERIFY2(action->menu(), qPrintable("menu bar entry without a menu: " + action->text()));
        menus << action->menu()->objectName();
        titles << action->text();
    }
    QCOMPARE(menus, (QStringList{"menuFile", "menuTools", "menuHelp", "menuLanguage"}));
    QCOMPARE(titles, (QStringList{"&File", "&Tool", "&Help", "&Language"}));
}

void FormChecks::menuEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("menuFile") << "menuFile" << QStringList{"importAct", "exportAct", "-", "exitAct"};
    QTest::newRow("menuTools") << "menuTools" << QStringList{"defaultAct"};
    QTest::newRow("menuHelp") << "menuHelp" << QStringList{"aboutAct"};
    QTest::newRow("menuLanguage") << "menuLanguage" << QStringList{"englishAct", "chineseAct"};
}

void FormChecks::menuEntries()
{
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    auto *menu = find<QMenu>(name);
    QVERIFY(menu);
    QCOMPARE(entryNames(menu), entries);

    // Icons, shortcuts and status tips belong to the window code, not the form;
    // the language entries mark the current language by icon, never by a check.
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY2(action->icon().isNull(), qPrintable(action->objectName()));
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
        QVERIFY2(action->statusTip().isEmpty(), qPrintable(action->objectName()));
        QVERIFY2(!action->isCheckable(), qPrintable(action->objectName()));
    }
}

void FormChecks::onlyAddAndDeleteStartDisabled()
{
    const QSet<QString> disabled = {"btn_addFilter", "btn_delFilter"};
    for (const Node &node : expectedTree()) {
        QObject *object = m_window->findChild<QObject *>(node.name);
        QVERIFY2(object, qPrintable(node.name));
        const bool enabled = object->isWidgetType() ? static_cast<QWidget *>(object)->isEnabled()
                                                    : qobject_cast<QAction *>(object)->isEnabled();
        QVERIFY2(enabled != disabled.contains(node.name),
                 qPrintable(node.name + (enabled ? " is enabled" : " is disabled")));
    }
}

void FormChecks::checkBoxesStartUnchecked()
{
    QStringList boxes = {"checkBox_StartFilter"};
    for (int n = 1; n <= 4; ++n)
        for (int m : otherChannels(n))
            boxes << QStringLiteral("checkBox_CH%1%2").arg(n).arg(m);

    for (const QString &name : boxes) {
        auto *box = find<QCheckBox>(name);
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(!box->isChecked(), qPrintable(name));
    }
}

void FormChecks::usageBarStartsAtZero()
{
    auto *bar = find<QProgressBar>("progressBar_Usage");
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
}

void FormChecks::lineEditSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Qt::Alignment>("alignment"); // empty: not fixed by the form
    QTest::addColumn<QSize>("size");              // invalid: not fixed by the form
    QTest::addColumn<bool>("dragEnabled");

    auto row = [](const QString &name, bool readOnly, Qt::Alignment alignment, QSize size) {
        QTest::newRow(qPrintable(name)) << name << readOnly << alignment << size << false;
    };
    for (int n = 1; n <= 4; ++n)
        row(QStringLiteral("lineEdit_ch%1bps").arg(n), false, Qt::Alignment(), QSize());
    for (const char *counter : {"lineEdit_SFF", "lineEdit_SFF_G", "lineEdit_EFF", "lineEdit_EFF_G"})
        row(QString::fromLatin1(counter), true, kRightAligned, QSize());
    for (int n = 1; n <= 4; ++n) {
        for (const QString &flag : kStatusFlags)
            row(statusField(n, flag), true, Qt::AlignCenter, QSize(16, 16));
        for (const QString &counter : kStatusCounters)
            row(statusField(n, counter), true, kRightAligned, QSize(41, 16));
    }
}

void FormChecks::lineEditSettings()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(QSize, size);
    QFETCH(bool, dragEnabled);
    auto *edit = find<QLineEdit>(name);
    QVERIFY(edit);

    QCOMPARE(edit->isReadOnly(), readOnly);
    QCOMPARE(edit->dragEnabled(), dragEnabled);
    if (alignment)
        QCOMPARE(edit->alignment(), alignment);
    if (size.isValid())
        QCOMPARE(edit->size(), size);
}

void FormChecks::containersUseAbsolutePositions()
{
    for (const Node &node : expectedTree()) {
        if (node.className == "QAction")
            continue;
        auto *widget = find<QWidget>(node.name);
        QVERIFY2(widget, qPrintable(node.name));
        const bool container = node.name == "centralWidget" || node.className == "QGroupBox"
                               || qobject_cast<QTabWidget *>(formParent(widget));
        if (container)
            QVERIFY2(!widget->layout(), qPrintable(node.name + " has a layout"));
    }
}

void FormChecks::placement_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<Relation>("relation");
    QTest::addColumn<QString>("second");
    auto row = [](const QString &first, Relation relation, const QString &second) {
        QTest::addRow("%s %s %s", qPrintable(first), relationName(relation), qPrintable(second))
            << first << relation << second;
    };
    auto chain = [&row](const QStringList &names, Relation relation) {
        for (int i = 0; i + 1 < names.size(); ++i)
            row(names.at(i), relation, names.at(i + 1));
    };

    chain({"label", "comboBox_port", "btn_download", "btn_upload"}, LeftOf);
    chain({"groupBox", "tabWidgetGlobal"}, Above);

    chain({"label_devinfo", "tableWidget_devinfo", "line", "label_ch1bps", "label_ch2bps", "label_ch3bps",
           "label_ch4bps"},
          Above);
    for (int n = 1; n <= 4; ++n)
        chain({QStringLiteral("label_ch%1bps").arg(n), QStringLiteral("comboBox_ch%1bps").arg(n),
               QStringLiteral("lineEdit_ch%1bps").arg(n), QStringLiteral("label_ch1bps_%1").arg(n + 1),
               QStringLiteral("btn_calc%1").arg(n)},
              LeftOf);

    chain({"checkBox_StartFilter", "tabWidgetFilter", "btn_delFilter", "groupBox_14", "label_Usage",
           "progressBar_Usage"},
          Above);
    row("btn_addFilter", LeftOf, "btn_delFilter");
    chain({"label_SFF", "lineEdit_SFF", "label_SFF_G", "lineEdit_SFF_G"}, LeftOf);
    chain({"label_EFF", "lineEdit_EFF", "label_SFF_G_2", "lineEdit_EFF_G"}, LeftOf);
    row("label_SFF", Above, "label_EFF");
    row("label_SFF_G", Above, "label_SFF_G_2");

    const QStringList fields = kStatusFlags + kStatusCounters;
    QStringList captions;
    for (const QString &field : fields) {
        captions << "label_" + field;
        row("label_" + field, Heads, statusField(1, field));
        for (int n = 1; n < 4; ++n)
            row(statusField(n, field), Heads, statusField(n + 1, field));
    }
    chain(captions, LeftOf);
    for (int n = 1; n <= 4; ++n) {
        QStringList rowWidgets = {QStringLiteral("label_CH%1").arg(n)};
        for (const QString &field : fields)
            rowWidgets << statusField(n, field);
        chain(rowWidgets, LeftOf);
    }
    chain({"label_CH1", "label_CH2", "label_CH3", "label_CH4"}, Above);
    chain({statusField(4, "RBS"), "line_3", "btn_refresh", "groupBox_2"}, Above);
    chain({"btn_refresh", "btn_autofresh", "btn_stopfresh"}, LeftOf);
    chain({"label_CH1_2", "label_CH1_3", "label_CH1_4", "label_CH1_5"}, Above);
    chain({"label_CH1_6", "label_CH1_7", "label_CH1_8", "label_CH1_9"}, Above);
    for (int i = 2; i <= 5; ++i)
        row(QStringLiteral("label_CH1_%1").arg(i), LeftOf, QStringLiteral("label_CH1_%1").arg(i + 4));

    chain({"groupBox_CH1", "groupBox_CH2", "groupBox_CH3", "groupBox_CH4"}, Above);
    for (int n = 1; n <= 4; ++n) {
        QStringList boxes;
        for (int m : otherChannels(n))
            boxes << QStringLiteral("checkBox_CH%1%2").arg(n).arg(m);
        chain(boxes, LeftOf);
    }
}

void FormChecks::placement()
{
    QFETCH(QString, first);
    QFETCH(Relation, relation);
    QFETCH(QString, second);
    auto *a = find<QWidget>(first);
    auto *b = find<QWidget>(second);
    QVERIFY2(a, qPrintable(first));
    QVERIFY2(b, qPrintable(second));

    const QRect ra = rectInWindow(a);
    const QRect rb = rectInWindow(b);
    const bool sameRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
    const bool sameColumn = ra.left() <= rb.right() && rb.left() <= ra.right();
    const int centreX = rb.center().x();

    bool holds = false;
    switch (relation) {
    case LeftOf:
        holds = sameRow && ra.right() < rb.left();
        break;
    case Above:
        holds = sameColumn && ra.bottom() < rb.top();
        break;
    case Heads:
        holds = ra.bottom() < rb.top() && ra.left() <= centreX && centreX <= ra.right();
        break;
    }
    QVERIFY2(holds, qPrintable(QStringLiteral("%1 at (%2,%3 %4x%5), %6 at (%7,%8 %9x%10)")
                                   .arg(first).arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
                                   .arg(second).arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height())));
}

// The area a container's children may use: a titled group box keeps its title
// line free.
QRect FormChecks::usableRect(const QWidget *container)
{
    QRect rect = container->rect();
    if (auto *box = qobject_cast<const QGroupBox *>(container); box && !box->title().isEmpty())
        rect.setTop(box->fontMetrics().height());
    return rect;
}

void FormChecks::childrenInsideContainerWithoutOverlap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("children");
    std::map<QString, QStringList> byParent;
    QStringList order;
    for (const Node &node : expectedTree()) {
        const bool placed = node.parent != kWindow && node.className != "QMenu" && node.className != "QAction";
        if (!placed)
            continue;
        if (!byParent.count(node.parent))
            order << node.parent;
        byParent[node.parent] << node.name;
    }
    for (const QString &parent : order)
        if (parent != "tabWidgetGlobal" && parent != "tabWidgetFilter")
            QTest::newRow(qPrintable(parent)) << parent << byParent[parent];
}

void FormChecks::childrenInsideContainerWithoutOverlap()
{
    QFETCH(QString, name);
    QFETCH(QStringList, children);
    auto *container = find<QWidget>(name);
    QVERIFY(container);
    const PagesInFront shown(container);
    const QRect area = usableRect(container);

    QList<QWidget *> widgets;
    for (const QString &name : children) {
        auto *child = find<QWidget>(name);
        QVERIFY2(child, qPrintable(name));
        widgets << child;
    }

    QStringList faults;
    for (int i = 0; i < widgets.size(); ++i) {
        const QRect rect = widgets.at(i)->geometry();
        if (!area.contains(rect))
            faults << QStringLiteral("%1 (%2,%3 %4x%5) leaves the area %6x%7")
                          .arg(children.at(i)).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                          .arg(area.width()).arg(area.height());
        for (int j = i + 1; j < widgets.size(); ++j)
            if (rect.intersects(widgets.at(j)->geometry()))
                faults << children.at(i) + " overlaps " + children.at(j);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void FormChecks::textsFit_data()
{
    QTest::addColumn<QString>("name");
    for (const Node &node : expectedTree())
        if (node.className == "QLabel" || node.className == "QPushButton" || node.className == "QCheckBox")
            QTest::newRow(qPrintable(node.name)) << node.name;
}

void FormChecks::textsFit()
{
    QFETCH(QString, name);
    auto *widget = find<QWidget>(name);
    QVERIFY(widget);

    QSize needed;
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) + QSize(2 * margin, margin);
    } else {
        needed = widget->sizeHint();
    }
    QVERIFY2(needed.width() <= widget->width() && needed.height() <= widget->height(),
             qPrintable(QStringLiteral("needs %1x%2, has %3x%4")
                            .arg(needed.width()).arg(needed.height()).arg(widget->width()).arg(widget->height())));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    Ui::PeloClass form;
    form.setupUi(&window);
    FormChecks checks(&window);
    return QTest::qExec(&checks, argc, argv);
}

#include "tst_form.moc"
