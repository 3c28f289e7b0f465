// SPDX-License-Identifier: Apache-2.0
#include "trial_rules.h"

#include <algorithm>
#include <cstring>
#include <iterator>

bool TrialRules::hasFlag(const ChannelStatus &status, const char *name)
{
    const auto found = std::find_if(std::begin(StatusFlagNames), std::end(StatusFlagNames),
                                    [name](const char *flag) { return std::strcmp(flag, name) == 0; });
    const int bit = int(found - std::begin(StatusFlagNames));
    return bit < StatusFlagCount && (status.flags >> bit) & 1;
}

TrialRules::TrialRules(const StatusRecord &before, int channels, int maxErrors)
    : m_channels(channels), m_maxErrors(maxErrors), m_inError(channels), m_lowest(channels), m_highest(channels)
{
    for (int c = 0; c < channels; ++c) {
        const ChannelStatus status = before.channel(c);
        m_inError[c] = before.hasChannel(c) && (hasFlag(status, "ES") || hasFlag(status, "BS"));
        m_lowest[c] = {0, 255, 255};
    }
}

std::optional<TrialRules::Trigger> TrialRules::check(const StatusRecord &reading)
{
    for (int c = 0; c < m_channels; ++c) {
        if (!reading.hasChannel(c))
            continue;
        const ChannelStatus status = reading.channel(c);
        ChannelStatus &low = m_lowest[c];
        ChannelStatus &high = m_highest[c];
        low.rxErrors = std::min(low.rxErrors, status.rxErrors);
        low.txErrors = std::min(low.txErrors, status.txErrors);
        high.rxErrors = std::max(high.rxErrors, status.rxErrors);
        high.txErrors = std::max(high.txErrors, status.txErrors);
        if (m_inError[c]) {
            if (status.rxErrors - low.rxErrors >= RiseLimit)
                return Trigger{c, QStringLiteral("%1 rose by %2").arg(QLatin1String(RxErrorsName)).arg(status.rxErrors - low.rxErrors), status};
            if (status.txErrors - low.txErrors >= RiseLimit)
                return Trigger{c, QStringLiteral("%1 rose by %2").arg(QLatin1String(TxErrorsName)).arg(status.txErrors - low.txErrors), status};
            continue;
        }
        for (const char *flag : {"BS", "ES"}) {
            if (hasFlag(status, flag))
                return Trigger{c, QLatin1String(flag), status};
        }
        if (m_maxErrors > 0 && status.rxErrors >= m_maxErrors)
            return Trigger{c, QStringLiteral("%1 %2").arg(QLatin1String(RxErrorsName)).arg(status.rxErrors), status};
        if (m_maxErrors > 0 && status.txErrors >= m_maxErrors)
            return Trigger{c, QStringLiteral("%1 %2").arg(QLatin1String(TxErrorsName)).arg(status.txErrors), status};
    }
    return std::nullopt;
}
