// SPDX-License-Identifier: Apache-2.0
// Any sequence of list edits, then packing: the counts stay inside the image,
// ranges of even length stay whole, and the packed image holds the same entries.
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

std::vector<quint64> entries(const FilterLists &lists)
{
    std::vector<quint64> all;
    for (int t = 0; t < 4; ++t) {
        for (int r = 0; r < lists.rowCount(FilterTable(t)); ++r) {
            const FilterRow row = lists.row(FilterTable(t), r);
            all.push_back((quint64(t) << 62) ^ (quint64(row.channel) << 58) ^ (quint64(row.start) << 29) ^ row.end);
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FilterLists lists;
    for (size_t i = 0; i + 3 < size; i += 4) {
        const FilterTable t = FilterTable(data[i] & 3);
        const int op = (data[i] >> 2) % 9;
        // Rows slightly out of range are tried too.
        const int row = int(data[i + 1]) + (data[i] & 0x80 ? 256 : 0) - 2;
        const quint32 value = quint32(data[i + 2]) << 8 | data[i + 3];
        switch (op) {
        case 0: case 1: lists.appendRow(t); break;
        case 2: lists.removeRow(t, row); break;
        case 3: lists.setChannel(t, row, value & 7); break;
        case 4: lists.setIdentifier(t, row, (value * 40503u) & identifierLimit(t)); break;
        case 5: lists.setRangeStart(t, row, (value * 2654435761u) & identifierLimit(t)); break;
        case 6: lists.setRangeEnd(t, row, value & identifierLimit(t)); break;
        case 7: lists.markEdited(t, row); break;
        case 8: lists.orderRange(t, row); break;
        }
        require(lists.filter_total <= 512);
        require(lists.eff_g_count % 2 == 0);
    }

    FilterImage image;
    lists.pack(image);
    CanConfig cfg;
    cfg.encodeLayout(lists.counts());
    require(cfg.layoutFits());
    FilterLists uploaded;
    require(uploaded.rebuild(image, cfg));
    require(entries(uploaded) == entries(lists));
    return 0;
}
