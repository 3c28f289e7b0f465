// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_image.h"
#include "filter_lists.h"

#include <QString>
#include <QVector>

// Columns of the filter tables: single-entry tables have the first two.
enum FilterColumn { ChannelColumn = 0, StartColumn = 1, EndColumn = 2, CountColumn = 3 };

// One cell of a filter table as the user or the table left it.
struct FilterCellEdit
{
    FilterTable table = TableSff;
    int row = 0;
    int column = ChannelColumn;
    QString text;
    QString otherEdgeText;   // ranges: the text of the other identifier cell of the row
};

// A text a cell must show after an edit, in the edited row.
struct FilterCellText
{
    int column = 0;
    QString text;
};

// The filter tables being edited: the lists and the state of a range row
// being added. The window and zelvan-cli each keep one, rebuilt when the
// session reports a complete filter image and packed into the image before a
// write; the configuration file reads and writes its lists.
class FilterDocument
{
public:
    FilterDocument() = default;
    explicit FilterDocument(const FilterLists &lists) : m_lists(lists) {}

    const FilterLists &lists() const { return m_lists; }

    // Reads the tables the record's layout describes out of the image; a
    // layout that does not fit leaves them empty and returns false.
    bool rebuild(const FilterImage &image, const CanConfig &cfg) { return m_lists.rebuild(image, cfg); }
    // The tables, sorted as the device keeps them, into the front of the image.
    void pack(FilterImage &image) const { m_lists.pack(image); }

    // Appends a row (a pair of rows for SFF) with cleared slots; false when
    // the image is full. The new row's cells are then written one by one.
    bool addRow(FilterTable t);
    void removeRow(FilterTable t, int row) { m_lists.removeRow(t, row); }

    // Takes one edited cell into the lists. Returns what cells of the row must
    // show now: an invalid identifier goes back to the table's limit, a
    // range's count follows its edges. Setting such a cell is an edit of its
    // own and comes back here.
    QVector<FilterCellText> editCell(const FilterCellEdit &edit);

private:
    QVector<FilterCellText> editRangeEdge(const FilterCellEdit &edit, quint32 id);
    bool &adding(FilterTable t) { return t == TableSffG ? m_sffGAdding : m_effGAdding; }

    FilterLists m_lists;
    // A new range row gets its start cell before its end cell exists.
    bool m_sffGAdding = false;
    bool m_effGAdding = false;
};
