// SPDX-License-Identifier: Apache-2.0
#include "sim_faults.h"

#include <algorithm>

SimFaults SimFaults::withinLimits() const
{
    SimFaults faults = *this;
    if (faults.noiseBytes.isEmpty())
        faults.noise = CommandSet();
    if (faults.splitPieces <= 1)
        faults.split = CommandSet();
    faults.splitPauseMs = std::clamp(faults.splitPauseMs, 0, MaxPiecePauseMs);
    if (faults.blockOffset == 0)
        faults.wrongBlock = CommandSet();
    if (faults.shortLength < 0 || faults.shortLength >= RecordSize) {
        faults.shortPayload = CommandSet();
        faults.shortLength = RecordSize;
    }
    if (faults.extraLength <= 0) {
        faults.longPayload = CommandSet();
        faults.extraLength = 0;
    }
    faults.doubledPauseMs = std::clamp(faults.doubledPauseMs, 0, MaxExtraPauseMs);
    faults.strayPauseMs = std::clamp(faults.strayPauseMs, 0, MaxExtraPauseMs);
    if (faults.answersLeft < 0)
        faults.answerLimit = CommandSet();
    faults.noAckFromBlock = std::max(faults.noAckFromBlock, 0);
    return faults;
}
