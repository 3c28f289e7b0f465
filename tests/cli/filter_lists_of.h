// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "filter_lists.h"

#include <QVector>

#include <algorithm>

// Filter lists holding exactly these entries and words, in this order.
inline FilterLists listsOf(const QVector<quint16> &sff, const QVector<quint32> &sffG,
                           const QVector<quint32> &eff, const QVector<quint32> &effG)
{
    FilterLists lists;
    std::copy(sff.begin(), sff.end(), lists.sff_list.begin());
    std::copy(sffG.begin(), sffG.end(), lists.sff_g_list.begin());
    std::copy(eff.begin(), eff.end(), lists.eff_list.begin());
    std::copy(effG.begin(), effG.end(), lists.eff_g_list.begin());
    lists.sff_count = quint32(sff.size() / 2);
    lists.sff_g_count = quint32(sffG.size());
    lists.eff_count = quint32(eff.size());
    lists.eff_g_count = quint32(effG.size());
    lists.filter_total = lists.counts().total();
    return lists;
}
