// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command_set.h"

#include <QByteArray>

// The faults a simulated device is set to show. Each applies to the
// commands in its set; an empty set means the fault is off.
struct SimFaults
{
    CommandSet silent;          // answer nothing
    CommandSet wrongCrc;        // CRC that does not match the payload
    CommandSet crcLsbFirst;     // CRC bytes in the wrong order
    CommandSet endlessStream;   // start babbling bytes that never form a reply
    CommandSet vanish;          // close the pty when the command arrives (once)

    CommandSet noise;           // these bytes before the answer
    QByteArray noiseBytes;

    CommandSet split;           // answer in pieces with pauses between them
    int splitPieces = 1;
    int splitPauseMs = 0;

    CommandSet wrongBlock;      // block byte of the reply shifted by an offset
    int blockOffset = 0;

    CommandSet shortPayload;    // payload cut to a length (CRC still valid)
    int shortLength = RecordSize;

    CommandSet longPayload;     // payload lengthened by some bytes (CRC still valid)
    int extraLength = 0;

    CommandSet doubled;         // the whole answer once more, after a pause
    int doubledPauseMs = 0;

    CommandSet strayAck;        // an acknowledgement nobody asked for, after the answer and a pause
    int strayPauseMs = 0;

    CommandSet foreignPayload;  // payload of another command (CRC still valid)
    Command payloadSource = CmdGetSystat;

    CommandSet answerLimit;     // answer the first answerCount, then nothing
    int answerCount = 0;
    int limitedSeen = 0;

    int noAckFromBlock = 0;     // setcfs from this block on, and setcfg, neither stored nor acknowledged; 0 = off
};
