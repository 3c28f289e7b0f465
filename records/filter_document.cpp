// SPDX-License-Identifier: Apache-2.0
#include "filter_document.h"

namespace {
// A cell text as an identifier: hexadecimal, at most 32 bits.
bool parseHex(const QString &text, quint32 *value)
{
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    // On failure the caller's value stays as it was, so a preset 0 survives.
    if (ok)
        *value = v;
    return ok;
}
}

bool FilterDocument::addRow(FilterTable t)
{
    if (!m_lists.canAdd(t))
        return false;
    m_lists.appendRow(t);
    // Stays set until a valid end cell arrives, so the start cell's edit does not read an end that
    // is missing.
    if (isRangeTable(t))
        adding(t) = true;
    return true;
}

QVector<FilterCellText> FilterDocument::editCell(const FilterCellEdit &edit)
{
    const FilterTable t = edit.table;
    if (edit.row < 0 || edit.row >= m_lists.rowCount(t))
        return {};
    // Comes before the column is looked at, so a rejected identifier marks the row too.
    m_lists.markEdited(t, edit.row);
    if (edit.column == ChannelColumn) {
        m_lists.setChannel(t, edit.row, channelCodeOf(edit.text));
        return {};
    }
    // The count text returned by editRangeEdge comes back as an edit of CountColumn and ends here
    // without another reply.
    const bool identifierCell = edit.column == StartColumn || (isRangeTable(t) && edit.column == EndColumn);
    if (!identifierCell)
        return {};
    quint32 id = 0;
    if (!parseHex(edit.text, &id) || id > identifierLimit(t))
        return {{edit.column, identifierText(identifierLimit(t))}};
    if (!isRangeTable(t)) {
        m_lists.setIdentifier(t, edit.row, id);
        return {};
    }
    return editRangeEdge(edit, id);
}

QVector<FilterCellText> FilterDocument::editRangeEdge(const FilterCellEdit &edit, quint32 id)
{
    const FilterTable t = edit.table;
    const int row = edit.row;
    if (edit.column == StartColumn) {
        m_lists.setRangeStart(t, row, id);
        if (adding(t))
            return {};   // the end cell of a new row does not exist yet
    } else {
        m_lists.setRangeEnd(t, row, id);
    }
    // The other edge as its cell reads; text that does not parse counts as 0.
    quint32 otherId = 0;
    parseHex(edit.otherEdgeText, &otherId);
    // Cut to the limit's bits rather than rejected: with a limit of 7FF, 801 becomes 1.
    otherId &= identifierLimit(t);
    if (edit.column == StartColumn)
        m_lists.setRangeEnd(t, row, otherId);
    else
        m_lists.setRangeStart(t, row, otherId);
    // Needs both edges in the list first; the count below is read after the ordering.
    m_lists.orderRange(t, row);
    if (edit.column == EndColumn)
        adding(t) = false;
    return {{CountColumn, QString::number(m_lists.row(t, row).count())}};
}
