// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "byte_record.h"
#include "record_sizes.h"

// Word counts of the four filter tables, in image order.
struct FilterCounts
{
    quint32 sff = 0;
    quint32 sff_g = 0;
    quint32 eff = 0;
    quint32 eff_g = 0;

    quint32 total() const { return sff + sff_g + eff + eff_g; }
    bool operator==(const FilterCounts &o) const
    {
        return sff == o.sff && sff_g == o.sff_g && eff == o.eff && eff_g == o.eff_g;
    }
};

// The 128-byte CAN configuration record (getcfg reply, setcfg payload).
class CanConfig : public ByteRecord<RecordSize>
{
public:
    enum Offset : std::size_t {
        BitTiming = 0,        // four words, one per channel
        PassThroughA = 16,    // 16 bytes carried unchanged
        FilterMode = 32,
        SffStart = 36,
        SffGStart = 40,
        EffStart = 44,
        EffGStart = 48,
        TableEnd = 52,
        Route = 56,           // four bytes, one per channel group
        PassThroughB = 60,    // 68 bytes carried unchanged
    };

    static constexpr std::size_t PassThroughASize = FilterMode - PassThroughA;
    static constexpr std::size_t PassThroughBSize = RecordSize - PassThroughB;

    static constexpr quint32 FilterOn = 0;
    static constexpr quint32 FilterOff = 3;
    static constexpr quint32 DefaultBitTiming = 0x001C0003;
    static constexpr uchar DefaultRoutes[MaxChannels] = {0x0E, 0x0D, 0x0B, 0x07};
    static constexpr quint32 FilterImageWords = FilterWordCount;
    // The five layout fields from SffStart to TableEnd.
    static constexpr int LayoutWordCount = 5;

    CanConfig() { fill(0xFF); }

    quint32 bit_timing(int channel) const { return u32(BitTiming + 4 * std::size_t(channel)); }
    void set_bit_timing(int channel, quint32 word) { setU32(BitTiming + 4 * std::size_t(channel), word); }

    quint32 filter_mode() const { return u32(FilterMode); }
    void set_filter_mode(quint32 mode) { setU32(FilterMode, mode); }
    // The filter counts as on exactly when bits 0 and 1 are both clear.
    bool filterEnabled() const { return (filter_mode() & 3) == 0; }

    uchar route(int group) const { return u8(Route + std::size_t(group)); }
    void set_route(int group, uchar bits) { setU8(Route + std::size_t(group), bits); }

    quint32 sff_start() const { return u32(SffStart); }
    quint32 sff_g_start() const { return u32(SffGStart); }
    quint32 eff_start() const { return u32(EffStart); }
    quint32 eff_g_start() const { return u32(EffGStart); }
    quint32 table_end() const { return u32(TableEnd); }
    quint32 layoutWord(int i) const { return u32(SffStart + 4 * std::size_t(i)); }
    void setLayoutWord(int i, quint32 word) { setU32(SffStart + 4 * std::size_t(i), word); }

    // Writes the complemented table offsets for these counts; sff_start is left alone.
    void encodeLayout(const FilterCounts &counts);
    // Word counts from the differences of the layout fields (unsigned, wrapping).
    FilterCounts decodeLayout() const;
    // True when the fields descend and the tables fit the 512-word image.
    bool layoutFits() const;

    // This record with the layout the window's editing writes for tables of
    // these sizes (sff_start all ones).
    CanConfig withCanonicalLayout(const FilterCounts &counts) const;
    bool sameLayout(const CanConfig &other) const;
    // True when the layout words are not the ones tables of these sizes give,
    // so that files and reports must carry them.
    bool hasOwnLayout(const FilterCounts &counts) const { return !sameLayout(withCanonicalLayout(counts)); }

    // Factory settings; the pass-through bytes keep their contents.
    void applyFactoryDefaults();
};
