// SPDX-License-Identifier: Apache-2.0
#include "can_config.h"

void CanConfig::encodeLayout(const FilterCounts &c)
{
    setU32(SffGStart, ~(4 * c.sff));
    setU32(EffStart, ~(4 * (c.sff + c.sff_g)));
    setU32(EffGStart, ~(4 * (c.sff + c.sff_g + c.eff)));
    setU32(TableEnd, ~(4 * (c.sff + c.sff_g + c.eff + c.eff_g)));
}

FilterCounts CanConfig::decodeLayout() const
{
    FilterCounts c;
    c.sff = (sff_start() - sff_g_start()) >> 2;
    c.sff_g = (sff_g_start() - eff_start()) >> 2;
    c.eff = (eff_start() - eff_g_start()) >> 2;
    c.eff_g = (eff_g_start() - table_end()) >> 2;
    return c;
}

bool CanConfig::layoutFits() const
{
    quint64 words = 0;
    for (int i = 0; i + 1 < LayoutWordCount; ++i) {
        if (layoutWord(i) < layoutWord(i + 1))
            return false;
        words += (layoutWord(i) - layoutWord(i + 1)) >> 2;
    }
    return words <= FilterImageWords;
}

CanConfig CanConfig::withCanonicalLayout(const FilterCounts &counts) const
{
    CanConfig canonical = *this;
    canonical.setU32(SffStart, 0xFFFFFFFF);
    canonical.encodeLayout(counts);
    return canonical;
}

bool CanConfig::sameLayout(const CanConfig &other) const
{
    for (int i = 0; i < LayoutWordCount; ++i) {
        if (layoutWord(i) != other.layoutWord(i))
            return false;
    }
    return true;
}

void CanConfig::applyFactoryDefaults()
{
    for (int ch = 0; ch < MaxChannels; ++ch)
        set_bit_timing(ch, DefaultBitTiming);
    set_filter_mode(FilterOff);
    for (std::size_t off = SffStart; off <= TableEnd; off += 4)
        setU32(off, 0xFFFFFFFF);
    for (int g = 0; g < MaxChannels; ++g)
        set_route(g, DefaultRoutes[g]);
}
