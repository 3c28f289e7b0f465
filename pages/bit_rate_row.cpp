// SPDX-License-Identifier: Apache-2.0
#include "bit_rate_row.h"
#include "bit_rate_presets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void BitRateRow::setEnabled(bool enabled) const
{
    combo->setEnabled(enabled);
    edit->setEnabled(enabled);
    calc->setEnabled(enabled);
}

void BitRateRow::showChoice(quint32 recordWord) const
{
    const int index = combo->currentIndex();
    if (index == CustomBitRate) {
        edit->setText(bitTimingText(recordWord));
        edit->setEnabled(true);
        calc->setEnabled(true);
    } else if (const BitRatePreset *preset = bitRatePreset(index)) {
        edit->setText(bitTimingText(preset->word));
        edit->setEnabled(false);
        calc->setEnabled(false);
    }
}

void select_bps_preset(quint32 word, QComboBox *combo)
{
    const int index = bitRateIndexOf(word);
    if (index != CustomBitRate) {
        combo->setCurrentIndex(index);
        return;
    }
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(CustomBitRate);
}
