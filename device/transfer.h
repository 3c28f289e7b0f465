// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_image.h"
#include "reply.h"

#include <functional>

// One step of a configuration transfer, reported before its exchange starts.
struct TransferStep
{
    enum Kind { ReadConfig, ReadBlock, WriteBlock, WriteConfig, Pause };
    static constexpr int KindCount = Pause + 1;
    Kind kind = ReadConfig;
    int block = 0;     // 1..16 for the block steps
    int index = 0;     // 1-based position of the step in its transfer
    int total = 0;     // steps of the whole transfer

    bool isWrite() const { return kind == WriteBlock || kind == WriteConfig; }
    bool hasBlock() const { return kind == ReadBlock || kind == WriteBlock; }
};

// A step's name with a block step's block and the block count filled in for
// %1 and %2: "Reading filter block 7/16".
inline QString withBlockNumbers(const QString &name, const TransferStep &step)
{
    return step.hasBlock() ? name.arg(step.block).arg(FilterImage::Blocks) : name;
}

using TransferProgress = std::function<void(const TransferStep &)>;

// Where a transfer stopped and why.
struct TransferResult
{
    bool ok = true;
    TransferStep failedStep;
    Reply failedReply;   // the exchange that failed (Interrupted for a pause a stop signal cut short)
};

// A read of the whole configuration: the record, and the filter memory as far
// as it was read (blocks not read keep what the session last held).
struct UploadResult
{
    TransferResult transfer;
    CanConfig configuration;
    FilterImage filterImage;
    // The record's filter layout fits the image read with it. When it does
    // not, the filter tables are empty.
    bool filterLayoutFits = true;
};

// A factory reset: what it wrote, and what the device holds afterwards as far
// as it was read back (the defaults written, where the read stopped early).
struct ResetResult
{
    TransferResult transfer;
    CanConfig written;
    FilterImage writtenImage;
    CanConfig configuration;
    FilterImage filterImage;
};
