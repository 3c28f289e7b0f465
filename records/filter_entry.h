// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>

// The bit layouts of filter entries, written down once for the filter lists
// and the configuration file alike. Every field is masked to its width.

constexpr quint32 StandardIdMax = 0x7FF;
constexpr quint32 ExtendedIdMax = 0x1FFFFFFF;
constexpr quint32 ChannelCodeMax = 7;   // three bits in every entry
constexpr quint32 MarksMax = 3;         // two bits in a standard entry

// A standard entry (16 bits): bits 15..13 channel code, 12..11 marks, 10..0 identifier.
struct StandardEntry
{
    // Marks after an edit in the window: bit 11 set, bit 12 clear.
    static constexpr quint32 EditedMarks = 1;

    quint32 channel = 0;   // 0..ChannelCodeMax
    quint32 marks = 0;     // 0..MarksMax, bit 11 of the entry is bit 0
    quint32 id = 0;        // 0..StandardIdMax

    static StandardEntry decode(quint16 bits);
    quint16 encode() const;
};

// A word holding two standard entries: `upper` in bits 31..16, `lower` in bits 15..0.
// A standard range (SFF_G) is such a word with the start upper and the end lower.
struct StandardPair
{
    StandardEntry upper;
    StandardEntry lower;

    static StandardPair decode(quint32 word);
    quint32 encode() const;
};

// An extended entry (32 bits): bits 31..29 channel code, 28..0 identifier.
// A range (EFF_G) is two of them, start word first.
struct ExtendedEntry
{
    quint32 channel = 0;   // 0..ChannelCodeMax
    quint32 id = 0;        // 0..ExtendedIdMax

    static ExtendedEntry decode(quint32 word);
    quint32 encode() const;
};
