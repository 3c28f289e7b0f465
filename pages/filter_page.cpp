#include "filter_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace {
enum Column { ChannelColumn = 0, StartColumn = 1, EndColumn = 2, CountColumn = 3 };

// A cell text as an identifier: hexadecimal, at most 32 bits.
bool parseHex(const QString &text, quint32 *value)
{
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    if (ok)
        *value = v;
    return ok;
}
}

FilterPage::FilterPage(const FilterPageWidgets &widgets, FilterLists &lists, CanConfig &cfg)
    : m_w(widgets), m_lists(lists), m_cfg(cfg)
{
}

FilterTable FilterPage::currentTable() const
{
    return FilterTable(std::clamp(m_w.tabs->currentIndex(), 0, 3));
}

void FilterPage::setPageEnabled(bool enabled)
{
    m_w.tabs->setEnabled(enabled);
    m_w.add->setEnabled(enabled);
    m_w.remove->setEnabled(enabled);
}

QString FilterPage::cellText(FilterTable t, int row, int col) const
{
    const QTableWidgetItem *item = m_w.tables[t]->item(row, col);
    return item ? item->text() : QString();
}

void FilterPage::setCell(FilterTable t, int row, int col, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    m_w.tables[t]->setItem(row, col, item);
}

void FilterPage::showCount(FilterTable t)
{
    quint32 shown = 0;
    switch (t) {
    case TableSff: shown = 2 * m_lists.sff_count; break;
    case TableSffG: shown = m_lists.sff_g_count; break;
    case TableEff: shown = m_lists.eff_count; break;
    case TableEffG: shown = m_lists.eff_g_count / 2; break;
    }
    m_w.counts[t]->setText(QString::number(shown));
}

void FilterPage::showCounts()
{
    for (int t = 0; t < 4; ++t)
        showCount(FilterTable(t));
    m_w.usage->setValue(int(m_lists.filter_total));
}

void FilterPage::showRow(FilterTable t, int row)
{
    const FilterRow entry = m_lists.row(t, row);
    setCell(t, row, ChannelColumn, channelText(entry.channel));
    setCell(t, row, StartColumn, identifierText(entry.start));
    if (isRangeTable(t)) {
        setCell(t, row, EndColumn, identifierText(entry.end));
        setCell(t, row, CountColumn, QString::number(entry.count()));
    }
}

bool FilterPage::rebuild(const FilterImage &image)
{
    const bool on = m_cfg.filterEnabled();
    m_w.startFilter->setChecked(on);
    setPageEnabled(on);

    const bool fits = m_lists.rebuild(image, m_cfg);
    m_filling = true;
    for (int t = 0; t < 4; ++t) {
        QTableWidget *table = m_w.tables[t];
        const int rows = m_lists.rowCount(FilterTable(t));
        table->setRowCount(0);
        table->setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            showRow(FilterTable(t), r);
    }
    m_filling = false;
    showCounts();
    return fits;
}

void FilterPage::switchChanged()
{
    const bool on = m_w.startFilter->isChecked();
    m_cfg.set_filter_mode(on ? CanConfig::FilterOn : CanConfig::FilterOff);
    setPageEnabled(on);
}

void FilterPage::afterListChange()
{
    m_cfg.encodeLayout(m_lists.counts());
    m_w.usage->setValue(int(m_lists.filter_total));
}

void FilterPage::appendRowCells(FilterTable t, int row)
{
    QTableWidget *table = m_w.tables[t];
    table->insertRow(row);
    // Each new cell runs the cell handler, which writes the entry.
    setCell(t, row, ChannelColumn, channelText(0));
    setCell(t, row, StartColumn, identifierText(identifierLimit(t)));
    if (isRangeTable(t))
        setCell(t, row, EndColumn, identifierText(identifierLimit(t)));
}

bool FilterPage::addRow()
{
    const FilterTable t = currentTable();
    const bool fits = m_lists.canAdd(t);
    if (fits) {
        const int row = m_lists.rowCount(t);
        m_lists.appendRow(t);
        showCount(t);
        if (t == TableSffG)
            sff_g_adding = true;
        if (t == TableEffG)
            eff_g_adding = true;
        appendRowCells(t, row);
        if (t == TableSff)
            appendRowCells(t, row + 1);
    }
    afterListChange();
    return fits;
}

void FilterPage::deleteCurrentRow()
{
    const FilterTable t = currentTable();
    QTableWidget *table = m_w.tables[t];
    const int row = table->currentRow();
    if (row >= 0 && row < m_lists.rowCount(t)) {
        m_lists.removeRow(t, row);
        if (t == TableSff) {
            const int first = row - row % 2;
            table->removeRow(first + 1);
            table->removeRow(first);
        } else {
            table->removeRow(row);
        }
        showCount(t);
    }
    afterListChange();
    if (m_lists.filter_total == 0) {
        m_cfg.set_filter_mode(CanConfig::FilterOff);
        m_w.startFilter->setChecked(false);
        setPageEnabled(false);
    }
}

// Reads an identifier cell; an invalid one is reset to the table's limit, and
// the reset cell runs the handler again with that valid text.
bool FilterPage::takeIdentifier(FilterTable t, int row, int col, quint32 *id)
{
    const quint32 limit = identifierLimit(t);
    if (parseHex(cellText(t, row, col), id) && *id <= limit)
        return true;
    setCell(t, row, col, identifierText(limit));
    return false;
}

void FilterPage::handleRangeEdge(FilterTable t, int row, int col)
{
    quint32 id = 0;
    if (!takeIdentifier(t, row, col, &id))
        return;
    if (col == StartColumn) {
        m_lists.setRangeStart(t, row, id);
        if ((t == TableSffG && sff_g_adding) || (t == TableEffG && eff_g_adding))
            return;   // the end cell of a new row does not exist yet
    } else {
        m_lists.setRangeEnd(t, row, id);
    }
    // The other edge as its cell reads; text that does not parse counts as 0.
    const int other = col == StartColumn ? EndColumn : StartColumn;
    quint32 otherId = 0;
    parseHex(cellText(t, row, other), &otherId);
    otherId &= identifierLimit(t);
    if (other == EndColumn)
        m_lists.setRangeEnd(t, row, otherId);
    else
        m_lists.setRangeStart(t, row, otherId);
    m_lists.orderRange(t, row);
    setCell(t, row, CountColumn, QString::number(m_lists.row(t, row).count()));
    if (col == EndColumn)
        (t == TableSffG ? sff_g_adding : eff_g_adding) = false;
}

void FilterPage::cellChanged(QTableWidget *table, int row, int col)
{
    const auto found = std::find(m_w.tables.begin(), m_w.tables.end(), table);
    if (m_filling || found == m_w.tables.end() || row < 0 || row >= m_lists.rowCount(FilterTable(found - m_w.tables.begin())))
        return;
    const FilterTable t = FilterTable(found - m_w.tables.begin());

    m_lists.markEdited(t, row);
    if (col == ChannelColumn) {
        m_lists.setChannel(t, row, channelCodeOf(cellText(t, row, col)));
    } else if (col == StartColumn && !isRangeTable(t)) {
        quint32 id = 0;
        if (takeIdentifier(t, row, col, &id))
            m_lists.setIdentifier(t, row, id);
    } else if (isRangeTable(t) && (col == StartColumn || col == EndColumn)) {
        handleRangeEdge(t, row, col);
    }
}
