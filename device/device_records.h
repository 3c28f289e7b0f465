// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_image.h"
#include "reply.h"
#include "status_record.h"
#include "sysinfo_record.h"

// The four records a device sends: what it last sent, or what was last
// written to it.
struct DeviceRecords
{
    SysInfoRecord identity;
    CanConfig configuration;
    StatusRecord status;
    FilterImage filterImage;
};

// What storing a reply did.
enum class Stored {
    Refused,          // the reply does not fit its record; nothing changed
    Acknowledgement,  // a write's acknowledgement, which carries nothing
    Identity,
    Configuration,
    FilterBlock,      // a filter block other than the last
    FilterImage,      // the last filter block: the image is whole
    Status,
};

// Puts a whole reply's payload into the record its command reads. A filter
// block is refused unless it is the block asked for and a block long.
Stored storeReply(const Reply &reply, DeviceRecords &records);

// The records the replies are stored in are as long as the command table's payloads.
static_assert(SysInfoRecord::Size == RecordSize && CanConfig::Size == RecordSize && StatusRecord::Size == RecordSize);
static_assert(FilterImage::Size == FilterImageSize && FilterImage::BlockSize == FilterBlockSize
              && FilterImage::Blocks == FilterBlockCount);
