// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "status_record.h"

#include <QString>
#include <QVector>

#include <optional>

// When a trial write gives up on the new configuration, judged reading by
// reading from the channels' controller flags and error counters.
//
// - A channel that was clear before the write (neither ES nor BS) must stay
//   clear: ES (a counter reached the error-warning limit of 96) or BS (bus
//   off) ends the trial, and so does either counter reaching maxErrors when
//   one is given.
// - A channel already in error before the write is judged by its counters
//   alone: either of them rising RiseLimit or more above the lowest it read
//   since the write ends the trial. That holds whether the device restarts its
//   controllers on a write (the counters start again from 0) or keeps them.
class TrialRules
{
public:
    // A rise of one transmit error's worth.
    static constexpr int RiseLimit = 8;

    struct Trigger
    {
        int channel = 0;     // 0-based
        QString what;        // "ES", "BS", "RxERR 120" (a counter at maxErrors), "TxERR rose by 8"
        ChannelStatus status;
    };

    // `before`: the reading taken before the write; maxErrors 0 for none.
    TrialRules(const StatusRecord &before, int channels, int maxErrors);

    // Takes one reading; the first channel that ends the trial, if any.
    std::optional<Trigger> check(const StatusRecord &reading);

    // The highest counters each channel read since the write.
    const QVector<ChannelStatus> &highest() const { return m_highest; }
    bool wasInError(int channel) const { return m_inError.value(channel); }

    static bool hasFlag(const ChannelStatus &status, const char *name);

private:
    int m_channels;
    int m_maxErrors;
    QVector<bool> m_inError;
    QVector<ChannelStatus> m_lowest;
    QVector<ChannelStatus> m_highest;
};
