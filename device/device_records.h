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
    Record,           // a record that nothing follows by name
    Identity,
    Configuration,
    FilterBlock,      // a filter block other than the last
    FilterImage,      // the last filter block: the image is whole
    Status,
};


// The records the replies are stored in are as long as the command table's payloads.
static_assert(SysInfoRecord::Size == RecordSize && CanConfig::Size == RecordSize && StatusRecord::Size == RecordSize);
static_assert(FilterImage::Size == FilterImageSize && FilterImage::BlockSize == FilterBlockSize
              && FilterImage::Blocks == FilterBlockCount);

// Puts a whole reply's payload into the record its command reads. A filter
// block is refused unless it is the block asked for and a block long.
inline Stored storeReply(const Reply &reply, DeviceRecords &records)
{
    if (Commands[reply.command].isWrite)
        return Stored::Acknowledgement;
    if (reply.payloadSize < 0)
        return Stored::Refused;
    // Every command is named, so that a new one cannot go unstored unnoticed.
    switch (reply.command) {
    case CmdGetSysInfo:
        records.identity.assign(reply.payload);
        return Stored::Identity;
    case CmdGetCfg:
        records.configuration.assign(reply.payload);
        return Stored::Configuration;
    case CmdGetCfs:
        // A block other than the one asked for would leave the asked-for block
        // stale while the transfer carried on as if it had been read.
        if (reply.block != reply.requestedBlock || !records.filterImage.storeBlock(reply.block, reply.payload))
            return Stored::Refused;
        return reply.block == FilterImage::Blocks ? Stored::FilterImage : Stored::FilterBlock;
    case CmdGetSystat:
        records.status.storeReply(reply.payload);
        return Stored::Status;
    case CmdSetCfg:
    case CmdSetCfs:
        return Stored::Acknowledgement;
    }
    return Stored::Refused;
}
