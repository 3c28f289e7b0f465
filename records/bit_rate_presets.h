// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>

// The fourteen preset bit rates; index 0 of a bit-rate choice is "Custom".
struct BitRatePreset
{
    const char *name;   // as the choice lists it, e.g. "250 Kbps"
    quint32 word;       // the channel's bit-timing word
};

constexpr int CustomBitRate = 0;
constexpr int BitRatePresetCount = 14;

// Preset for choice index 1..14, nullptr otherwise.
const BitRatePreset *bitRatePreset(int index);
// Choice index of a bit-timing word: its preset, or CustomBitRate.
int bitRateIndexOf(quint32 word);
// Eight upper-case hex digits, e.g. "001C0003".
QString bitTimingText(quint32 word);
// A hex text of up to 32 bits; false for an empty or unparsable text.
bool parseBitTiming(const QString &text, quint32 *word);
