// SPDX-License-Identifier: Apache-2.0
#include "filter_entry.h"

namespace {
constexpr int StandardChannelShift = 13;
constexpr int MarksShift = 11;
constexpr int ExtendedChannelShift = 29;
}

StandardEntry StandardEntry::decode(quint16 bits)
{
    // Shifting 16 bits by 13 leaves just the three channel bits, so channel needs no mask: 0x2923
    // gives channel 1, marks 1, id 0x123.
    return {quint32(bits) >> StandardChannelShift, (quint32(bits) >> MarksShift) & MarksMax, bits & StandardIdMax};
}

quint16 StandardEntry::encode() const
{
    // Masking before the shift keeps an oversized field out of its neighbours: channel 9 is stored
    // as 1.
    return quint16(((channel & ChannelCodeMax) << StandardChannelShift) | ((marks & MarksMax) << MarksShift)
                   | (id & StandardIdMax));
}

StandardPair StandardPair::decode(quint32 word)
{
    return {StandardEntry::decode(quint16(word >> 16)), StandardEntry::decode(quint16(word & 0xFFFF))};
}

quint32 StandardPair::encode() const
{
    // Widened first, because a quint16 would be promoted to signed int and bit 15 shifted into its
    // sign.
    return (quint32(upper.encode()) << 16) | lower.encode();
}

ExtendedEntry ExtendedEntry::decode(quint32 word)
{
    return {word >> ExtendedChannelShift, word & ExtendedIdMax};
}

quint32 ExtendedEntry::encode() const
{
    return ((channel & ChannelCodeMax) << ExtendedChannelShift) | (id & ExtendedIdMax);
}
