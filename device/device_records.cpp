// SPDX-License-Identifier: Apache-2.0
#include "device_records.h"

Stored storeReply(const Reply &reply, DeviceRecords &records)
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
