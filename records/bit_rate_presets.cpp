// SPDX-License-Identifier: Apache-2.0
#include "bit_rate_presets.h"

#include <QString>

namespace {
constexpr BitRatePreset Presets[BitRatePresetCount] = {
    {"5 Kbps", 0x001C00C7},   {"10 Kbps", 0x001C0063},  {"20 Kbps", 0x001C0031},
    {"40 Kbps", 0x001C0018},  {"50 Kbps", 0x001C0013},  {"100 Kbps", 0x001C0009},
    {"125 Kbps", 0x001C0007}, {"200 Kbps", 0x001C0004}, {"250 Kbps", 0x001C0003},
    {"400 Kbps", 0x007A0001}, {"500 Kbps", 0x001C0001}, {"666 Kbps", 0x00360001},
    {"800 Kbps", 0x00160001}, {"1000 Kbps", 0x00140001},
};
}

const BitRatePreset *bitRatePreset(int index)
{
    if (index < 1 || index > BitRatePresetCount)
        return nullptr;
    return &Presets[index - 1];
}

int bitRateIndexOf(quint32 word)
{
    for (int i = 0; i < BitRatePresetCount; ++i) {
        if (Presets[i].word == word)
            return i + 1;
    }
    return CustomBitRate;
}

QString bitTimingText(quint32 word)
{
    return QString::asprintf("%08X", word);
}

bool parseBitTiming(const QString &text, quint32 *word)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    if (ok)
        *word = value;
    return ok;
}
