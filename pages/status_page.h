// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "status_record.h"

#include <array>

class QLineEdit;
class QWidget;

// The forty fields of the Status page: per channel eight flags and two counters.
class StatusPage
{
public:
    static constexpr int Channels = MaxChannels;
    static constexpr int FieldsPerChannel = StatusFlagCount + 2;
    // Field name suffixes in row order: the flags, bit 0 first, then the
    // receive and transmit error counters.
    static const std::array<const char *, FieldsPerChannel> FieldNames;

    // Finds the fields lineEdit_CH<n>_<name> under the page.
    explicit StatusPage(QWidget *page);

    void setAll(const QString &text);
    // Shows the first `channels` channels of the record. A channel the last
    // reply was too short to reach is shown blank, never with old bytes.
    void show(const StatusRecord &record, int channels);

    QLineEdit *field(int channel, int index) const { return m_fields[channel][index]; }

private:
    std::array<std::array<QLineEdit *, FieldsPerChannel>, Channels> m_fields{};
};
