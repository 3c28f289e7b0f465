// SPDX-License-Identifier: Apache-2.0
#pragma once

// Sizes of the device's records as they go over the line. The record types
// and the command table both take them from here.
constexpr int RecordSize = 128;             // system information, configuration and status records
constexpr int FilterBlockSize = 128;        // one getcfs/setcfs block
constexpr int FilterBlockCount = 16;        // blocks 1..16
constexpr int FilterImageSize = FilterBlockSize * FilterBlockCount;
// The filter memory in little-endian words: 512 of them.
constexpr int FilterWordSize = 4;
constexpr int FilterWordCount = FilterImageSize / FilterWordSize;
static_assert(FilterWordCount * FilterWordSize == FilterImageSize, "the filter words fill the image");

// CAN channels the records have room for; how many a model has is in its
// row of ProductModels.
constexpr int MaxChannels = 4;
