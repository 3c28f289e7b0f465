// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "byte_record.h"
#include "record_sizes.h"

// The device's acceptance filter memory: 512 little-endian words, moved as
// sixteen blocks of 128 bytes numbered 1 to 16.
class FilterImage : public ByteRecord<FilterImageSize>
{
public:
    static constexpr int Words = FilterWordCount;
    static constexpr int BlockSize = FilterBlockSize;
    static constexpr int Blocks = FilterBlockCount;

    quint32 word(int index) const { return u32(FilterWordSize * std::size_t(index)); }
    void setWord(int index, quint32 value) { setU32(FilterWordSize * std::size_t(index), value); }

    static bool isBlockNumber(int block) { return block >= 1 && block <= Blocks; }
    // Block k is bytes 128*(k-1) .. 128*k-1. Only a whole block with a valid number is stored.
    bool storeBlock(int block, const QByteArray &payload);
    QByteArray block(int block) const;   // empty for a number outside 1..16
};
static_assert(FilterImage::Words * FilterWordSize == FilterImage::Size, "the filter words fill the image");
