#include "reply_frame.h"
#include "command.h"
#include "crc16.h"

bool findReplyFrame(const QByteArray &buffer, ReplyFrame *frame)
{
    const int h = int(buffer.indexOf(ReplyHeader));
    if (h < 0)
        return false;
    const int afterBlock = int(buffer.size()) - h - 6;
    if (afterBlock < 2)
        return false;
    const auto *tail = reinterpret_cast<const uchar *>(buffer.constData()) + buffer.size() - afterBlock;
    if (crc16(tail, size_t(afterBlock)) != 0)
        return false;
    frame->header = h;
    frame->block = uchar(buffer.at(h + 5));
    frame->payloadSize = afterBlock - 2;
    return true;
}

void cutToPayload(QByteArray &buffer, const ReplyFrame &frame)
{
    buffer = buffer.mid(frame.payloadStart(), frame.payloadSize);
}

bool containsWriteAck(const QByteArray &buffer)
{
    return buffer.contains(WriteAck);
}
