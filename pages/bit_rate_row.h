// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>

class QComboBox;
class QLineEdit;
class QPushButton;

// The widgets of one channel's bit-rate row on the General page.
struct BitRateRow
{
    QComboBox *combo = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *calc = nullptr;

    void setEnabled(bool enabled) const;
    // Shows the combo's current choice: a preset's word with the edit locked,
    // or "Custom" with the record's word open for typing. Other indexes (the
    // combo being cleared, entries typed into it) change nothing.
    void showChoice(quint32 recordWord) const;
};

// Selects the preset matching the word, or "Custom"; "Custom" is always
// selected afresh so the row shows the new word even if it was already current.
void select_bps_preset(quint32 word, QComboBox *combo);
