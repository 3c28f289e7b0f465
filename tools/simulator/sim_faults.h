// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command_set.h"

#include <QByteArray>

// The faults a simulated device is set to show, as one value: build it and
// hand it to SimDevice::setFaults(), which applies it whole under one lock,
// or change some fields in place with SimDevice::changeFaults().
// Each fault applies to the commands in its set; an empty set means the
// fault is off. The vanish and answer-limit faults use themselves up as the
// device answers: vanish empties its set when it fires, and answersLeft
// counts down.
struct SimFaults
{
    // Pauses between the pieces of an answer may reach or pass the program's
    // silence limit; bytes after an answer come within the same exchange.
    static constexpr int MaxPiecePauseMs = 10000;
    static constexpr int MaxExtraPauseMs = 999;

    CommandSet silent;          // answer nothing
    CommandSet wrongCrc;        // CRC that does not match the payload
    CommandSet crcLsbFirst;     // CRC bytes in the wrong order
    CommandSet endlessStream;   // babble bytes that never form a reply until this is cleared;
                                // commands that arrive meanwhile are logged, not answered
    CommandSet vanish;          // close the pty and remove the symlink when the command arrives (once)

    CommandSet noise;           // these bytes before the answer; none: off
    QByteArray noiseBytes;

    CommandSet split;           // answer in pieces with pauses between them; pieces <= 1: off
    int splitPieces = 1;
    int splitPauseMs = 0;       // 0..MaxPiecePauseMs

    CommandSet wrongBlock;      // block byte of the reply shifted by an offset; 0: off
    int blockOffset = 0;

    CommandSet shortPayload;    // payload cut to a length (CRC still valid); outside 0..127: off
    int shortLength = RecordSize;

    CommandSet longPayload;     // payload lengthened by some bytes (CRC still valid); <= 0: off
    int extraLength = 0;

    CommandSet doubled;         // the whole answer once more, after a pause
    int doubledPauseMs = 0;     // 0..MaxExtraPauseMs

    CommandSet strayAck;        // an acknowledgement nobody asked for, after the answer (a reply too) and a pause
    int strayPauseMs = 0;       // 0..MaxExtraPauseMs

    CommandSet foreignPayload;  // payload of another command (CRC still valid)
    Command payloadSource = CmdGetSystat;

    CommandSet answerLimit;     // answer answersLeft more of these, then nothing; < 0: off
    int answersLeft = 0;

    int noAckFromBlock = 0;     // setcfs from this block on, and setcfg, neither stored nor acknowledged; 0 = off

    // The same faults with each number brought into its range, and a fault
    // whose number means "off" turned off.
    SimFaults withinLimits() const;
};
