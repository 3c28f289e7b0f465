// SPDX-License-Identifier: Apache-2.0
#include "filter_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

FilterPage::FilterPage(const FilterPageWidgets &widgets, FilterDocument &filters, CanConfig &cfg)
    : m_w(widgets), m_filters(filters), m_cfg(cfg)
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
    const FilterLists &lists = m_filters.lists();
    quint32 shown = 0;
    switch (t) {
    case TableSff: shown = 2 * lists.sff_count; break;
    case TableSffG: shown = lists.sff_g_count; break;
    case TableEff: shown = lists.eff_count; break;
    case TableEffG: shown = lists.eff_g_count / 2; break;
    }
    m_w.counts[t]->setText(QString::number(shown));
}

void FilterPage::showCounts()
{
    for (int t = 0; t < FilterTableCount; ++t)
        showCount(FilterTable(t));
    m_w.usage->setValue(int(m_filters.lists().filter_total));
}

void FilterPage::showRow(FilterTable t, int row)
{
    const FilterRow entry = m_filters.lists().row(t, row);
    setCell(t, row, ChannelColumn, channelText(entry.channel));
    setCell(t, row, StartColumn, identifierText(entry.start));
    if (isRangeTable(t)) {
        setCell(t, row, EndColumn, identifierText(entry.end));
        setCell(t, row, CountColumn, QString::number(entry.count()));
    }
}

void FilterPage::rebuild(const FilterImage &image)
{
    const bool on = m_cfg.filterEnabled();
    m_w.startFilter->setChecked(on);
    setPageEnabled(on);

    m_filters.rebuild(image, m_cfg);
    m_filling = true;
    for (int t = 0; t < FilterTableCount; ++t) {
        QTableWidget *table = m_w.tables[t];
        const int rows = m_filters.lists().rowCount(FilterTable(t));
        table->setRowCount(0);
        table->setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            showRow(FilterTable(t), r);
    }
    m_filling = false;
    showCounts();
}

void FilterPage::switchChanged()
{
    const bool on = m_w.startFilter->isChecked();
    m_cfg.set_filter_mode(on ? CanConfig::FilterOn : CanConfig::FilterOff);
    setPageEnabled(on);
}

void FilterPage::afterListChange()
{
    m_cfg.encodeLayout(m_filters.lists().counts());
    m_w.usage->setValue(int(m_filters.lists().filter_total));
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
    const int row = m_filters.lists().rowCount(t);
    const bool fits = m_filters.addRow(t);
    if (fits) {
        showCount(t);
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
    if (row >= 0 && row < m_filters.lists().rowCount(t)) {
        m_filters.removeRow(t, row);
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
    if (m_filters.lists().filter_total == 0) {
        m_cfg.set_filter_mode(CanConfig::FilterOff);
        m_w.startFilter->setChecked(false);
        setPageEnabled(false);
    }
}

void FilterPage::cellChanged(QTableWidget *table, int row, int col)
{
    const auto found = std::find(m_w.tables.begin(), m_w.tables.end(), table);
    if (m_filling || found == m_w.tables.end())
        return;
    const FilterTable t = FilterTable(found - m_w.tables.begin());
    const int otherEdge = col == StartColumn ? EndColumn : StartColumn;
    const FilterCellEdit edit{t, row, col, cellText(t, row, col), isRangeTable(t) ? cellText(t, row, otherEdge) : QString()};
    // Each cell set here runs this handler again with the text it now shows.
    for (const FilterCellText &shown : m_filters.editCell(edit))
        setCell(t, row, shown.column, shown.text);
}
