// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command.h"

#include <QByteArray>

// Where a complete, CRC-checked reply frame lies in a receive buffer.
struct ReplyFrame
{
    int header = -1;      // position of the first "$Orva"
    int block = 0;        // the byte after the header, 0..255
    int payloadSize = 0;  // bytes between the block byte and the two CRC bytes

    int payloadStart() const { return header + ReplyHeaderSize + 1; }
};

// Checks the buffer for a reply frame: the first "$Orva", a block byte, the
// payload, and a CRC-16 of the payload (high byte first) as the buffer's last
// two bytes. Returns false, leaving the buffer alone, when there is none.
bool findReplyFrame(const QByteArray &buffer, ReplyFrame *frame);

// The acknowledgement of setcfg and setcfs, anywhere in the buffer.
bool containsWriteAck(const QByteArray &buffer);

// A complete reply frame at the first "$Orva" that more bytes follow, as a
// device that answers twice leaves it: the frame as findReplyFrame finds it
// in the buffer cut after the frame, and the number of bytes after it. A
// record-sized payload is preferred, else the longest frame. False when the
// buffer holds no such frame.
bool findFrameFollowedByMore(const QByteArray &buffer, ReplyFrame *frame, qsizetype *moreBytes);
