// SPDX-License-Identifier: Apache-2.0
#include "reply_frame.h"
#include "command.h"
#include "crc16.h"

bool findReplyFrame(const QByteArray &buffer, ReplyFrame *frame)
{
    const int h = int(buffer.indexOf(ReplyHeader));
    if (h < 0)
        return false;
    const int afterBlock = int(buffer.size()) - h - ReplyHeaderSize - 1;
    if (afterBlock < CrcSize)
        return false;
    const auto *tail = reinterpret_cast<const uchar *>(buffer.constData()) + buffer.size() - afterBlock;
    if (crc16(tail, size_t(afterBlock)) != 0)
        return false;
    frame->header = h;
    frame->block = uchar(buffer.at(h + ReplyHeaderSize));
    frame->payloadSize = afterBlock - CrcSize;
    return true;
}

bool containsWriteAck(const QByteArray &buffer)
{
    return buffer.contains(WriteAck);
}

bool findFrameFollowedByMore(const QByteArray &buffer, ReplyFrame *frame, qsizetype *moreBytes)
{
    const int h = int(buffer.indexOf(ReplyHeader));
    if (h < 0)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(buffer.constData());
    // crc is the CRC of the bytes after the block byte up to `end`; a frame
    // ends at `end` when it is 0.
    const qsizetype payloadStart = h + ReplyHeaderSize + 1;
    quint16 crc = 0;
    int best = -1;
    for (qsizetype end = payloadStart; end < buffer.size(); ++end) {
        crc = crc16(crc, bytes + end, 1);
        const int payloadSize = int(end + 1 - payloadStart) - CrcSize;
        if (payloadSize < 0 || crc != 0 || end + 1 == buffer.size())
            continue;
        if (best != RecordSize)
            best = payloadSize;
    }
    if (best < 0)
        return false;
    frame->header = h;
    frame->block = uchar(buffer.at(h + ReplyHeaderSize));
    frame->payloadSize = best;
    *moreBytes = buffer.size() - (frame->payloadStart() + best + CrcSize);
    return true;
}
