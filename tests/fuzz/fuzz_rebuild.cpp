// SPDX-License-Identifier: Apache-2.0
// The filter tables rebuilt from any 128-byte record and 2048-byte image: any
// layout fields, any filter mode. Whatever fits is read back whole after packing.
#include "can_config.h"
#include "filter_image.h"
#include "filter_lists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<quint32> tableWords(const FilterLists &lists, FilterTable t)
{
    std::vector<quint32> words;
    switch (t) {
    case TableSff:
        for (quint32 k = 0; k < 2 * lists.sff_count; ++k)
            words.push_back(lists.sff_list[k]);
        break;
    case TableSffG: words.assign(lists.sff_g_list.begin(), lists.sff_g_list.begin() + lists.sff_g_count); break;
    case TableEff: words.assign(lists.eff_list.begin(), lists.eff_list.begin() + lists.eff_count); break;
    case TableEffG: words.assign(lists.eff_g_list.begin(), lists.eff_g_list.begin() + lists.eff_g_count); break;
    }
    std::sort(words.begin(), words.end());
    return words;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CanConfig cfg;
    FilterImage image;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    cfg.assign(bytes);
    image.assign(bytes.mid(128));

    FilterLists lists;
    const bool fits = lists.rebuild(image, cfg);
    require(fits == cfg.layoutFits());
    require(lists.filter_total <= 512);
    require(lists.filter_total == lists.sff_count + lists.sff_g_count + lists.eff_count + lists.eff_g_count);
    for (int t = 0; t < 4; ++t) {
        for (int r = 0; r < lists.rowCount(FilterTable(t)); ++r) {
            const FilterRow row = lists.row(FilterTable(t), r);
            require(row.channel < 8);
            require(row.start <= identifierLimit(FilterTable(t)) && row.end <= identifierLimit(FilterTable(t)));
        }
    }

    // Packing writes the same entries back; a rebuild of the packed image finds them all.
    FilterImage packed = image;
    lists.pack(packed);
    CanConfig repacked = cfg;
    repacked.encodeLayout(lists.counts());
    repacked.setU32(CanConfig::SffStart, 0xFFFFFFFF);
    FilterLists again;
    require(again.rebuild(packed, repacked));
    for (int t = 0; t < 4; ++t)
        require(tableWords(again, FilterTable(t)) == tableWords(lists, FilterTable(t)));
    return 0;
}
