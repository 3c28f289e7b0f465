// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_document.h"
#include "filter_image.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The widgets of the Filter page, tables and count fields in table order.
struct FilterPageWidgets
{
    QCheckBox *startFilter = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    std::array<QTableWidget *, FilterTableCount> tables{};
    std::array<QLineEdit *, FilterTableCount> counts{};
    QProgressBar *usage = nullptr;
};

// Keeps the four filter tables on screen and the filter document in step.
// Every edit lands in the document and in the record's layout fields at once.
class FilterPage
{
public:
    FilterPage(const FilterPageWidgets &widgets, FilterDocument &filters, CanConfig &cfg);

    // Rebuilds the document and the tables from the image and the record. A
    // layout that does not fit the image shows the tables empty.
    void rebuild(const FilterImage &image);
    // The switch changed: filter on (0) or off (3), page enabled to match.
    void switchChanged();
    // Appends an entry to the table of the current page; false when the image is full.
    bool addRow();
    // Deletes the current row of the current page's table; with nothing left
    // the filter is switched off.
    void deleteCurrentRow();
    // A cell of one of the tables changed (by the user or by the page itself).
    void cellChanged(QTableWidget *table, int row, int col);

    FilterTable currentTable() const;
    QTableWidget *table(FilterTable t) const { return m_w.tables[t]; }

private:
    void setCell(FilterTable t, int row, int col, const QString &text);
    void appendRowCells(FilterTable t, int row);
    void showRow(FilterTable t, int row);
    void showCount(FilterTable t);
    void showCounts();
    void afterListChange();
    void setPageEnabled(bool enabled);
    QString cellText(FilterTable t, int row, int col) const;

    FilterPageWidgets m_w;
    FilterDocument &m_filters;
    CanConfig &m_cfg;
    bool m_filling = false;
};
