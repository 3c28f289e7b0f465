// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "transfer.h"

#include <QCoreApplication>

#include <iterator>

// What the window calls each step of a transfer while the busy indicator
// shows it, through its catalogs (context "Pelo"), by TransferStep::Kind. A
// block step's name holds the block and the block count as %1 and %2.
inline constexpr const char *WindowStepNames[] = {
    QT_TRANSLATE_NOOP("Pelo", "Reading configuration"),
    QT_TRANSLATE_NOOP("Pelo", "Reading filter block %1/%2"),
    QT_TRANSLATE_NOOP("Pelo", "Writing filter block %1/%2"),
    QT_TRANSLATE_NOOP("Pelo", "Writing configuration"),
    QT_TRANSLATE_NOOP("Pelo", "Waiting for the device to apply the settings"),
};
static_assert(std::size(WindowStepNames) == TransferStep::KindCount, "one name for each step kind");
