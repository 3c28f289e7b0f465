// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_session.h"
#include "filter_image.h"

#include <QCoreApplication>
#include <QString>

#include <iterator>

// What each step of a transfer is called, by TransferStep::Kind: the window
// shows `window` through its catalogs (context "Pelo"), zelvan-cli shows
// `cli`. The two say the same but for the record steps, which zelvan-cli
// calls the configuration record. A block step's name holds the block and
// the block count as %1 and %2.
struct TransferStepName
{
    TransferStep::Kind kind;
    const char *window;
    const char *cli;
};

inline constexpr TransferStepName TransferStepNames[] = {
    {TransferStep::ReadConfig, QT_TRANSLATE_NOOP("Pelo", "Reading configuration"), "Reading configuration record"},
    {TransferStep::ReadBlock, QT_TRANSLATE_NOOP("Pelo", "Reading filter block %1/%2"), "Reading filter block %1/%2"},
    {TransferStep::WriteBlock, QT_TRANSLATE_NOOP("Pelo", "Writing filter block %1/%2"), "Writing filter block %1/%2"},
    {TransferStep::WriteConfig, QT_TRANSLATE_NOOP("Pelo", "Writing configuration"), "Writing configuration record"},
    {TransferStep::Pause, QT_TRANSLATE_NOOP("Pelo", "Waiting for the device to apply the settings"),
     "Waiting for the device to apply the settings"},
};

constexpr bool stepNamesInKindOrder()
{
    for (int i = 0; i < int(std::size(TransferStepNames)); ++i) {
        if (TransferStepNames[i].kind != TransferStep::Kind(i))
            return false;
    }
    return std::size(TransferStepNames) == TransferStep::Pause + 1;
}
static_assert(stepNamesInKindOrder(), "TransferStepNames is indexed by the step kind, one row for each");

inline const TransferStepName &transferStepName(const TransferStep &step)
{
    return TransferStepNames[step.kind];
}

// `name` (one of the names above, translated or not) with a block step's
// block and block count filled in: "Reading filter block 7/16".
inline QString transferStepText(const QString &name, const TransferStep &step)
{
    const bool hasBlock = step.kind == TransferStep::ReadBlock || step.kind == TransferStep::WriteBlock;
    return hasBlock ? name.arg(step.block).arg(FilterImage::Blocks) : name;
}
