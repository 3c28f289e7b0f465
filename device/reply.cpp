// SPDX-License-Identifier: Apache-2.0
#include "reply.h"

#include "filter_image.h"
#include "printable_text.h"
#include "reply_frame.h"
#include "stop_signals.h"

namespace {
QString byteCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

// Why a wait ended without a reply, told from the bytes that came.
QString unansweredReason(const Reply &reply)
{
    const QByteArray &buffer = reply.received;
    if (buffer.isEmpty())
        return QStringLiteral("no answer from the device");
    if (Commands[reply.command].isWrite)
        return QStringLiteral("the device answered with %1 but not with the acknowledgement \"$OK\\r\\n\": %2")
            .arg(byteCount(buffer.size()), quotedBytes(buffer));
    ReplyFrame frame;
    qsizetype more = 0;
    if (findFrameFollowedByMore(buffer, &frame, &more))
        return QStringLiteral("the device sent a reply of %1 followed by %2 more: %3")
            .arg(byteCount(frame.payloadSize), byteCount(more), quotedBytes(buffer.right(more)));
    const qsizetype header = buffer.indexOf(ReplyHeader);
    if (header < 0)
        return QStringLiteral("the device sent %1 without a reply header: %2")
            .arg(byteCount(buffer.size()), quotedBytes(buffer));
    return QStringLiteral("the device sent %1 from a reply header on that do not end in a valid CRC")
        .arg(byteCount(buffer.size() - header));
}
}

QString failureReason(const Reply &reply)
{
    switch (reply.failure) {
    case ReplyFailure::None: return QStringLiteral("no error reported");
    case ReplyFailure::NoLink: return QStringLiteral("the port is not open");
    case ReplyFailure::Silence: return unansweredReason(reply);
    case ReplyFailure::Overrun:
        return QStringLiteral("the device kept sending bytes (%1) that never formed a valid reply")
            .arg(reply.received.size());
    case ReplyFailure::BadBlock:
        if (reply.block != reply.requestedBlock)
            return QStringLiteral("the device answered with filter block %1 instead of %2")
                .arg(reply.block)
                .arg(reply.requestedBlock);
        return QStringLiteral("the device sent filter block %1 with %2 instead of %3")
            .arg(reply.requestedBlock)
            .arg(byteCount(reply.payloadSize), byteCount(FilterImage::BlockSize));
    case ReplyFailure::StrayBytes:
        return QStringLiteral("before it went out, the device sent %1 that answer no command: %2")
            .arg(byteCount(reply.unexpected.size()), quotedBytes(reply.unexpected));
    case ReplyFailure::ExtraBytes:
        return QStringLiteral("the device sent %1 more right after its reply: %2")
            .arg(byteCount(reply.unexpected.size()), quotedBytes(reply.unexpected));
    case ReplyFailure::WrongLength:
        return QStringLiteral("the device sent a record of %1 instead of %2")
            .arg(byteCount(reply.payloadSize), byteCount(RecordSize));
    case ReplyFailure::LinkLost: return QStringLiteral("the device went away: the port hung up");
    case ReplyFailure::Interrupted: return interruptionText();
    }
    return QStringLiteral("unknown failure");
}

QString interruptionText()
{
    return QStringLiteral("interrupted by %1").arg(QLatin1String(StopSignals::name(StopSignals::received())));
}
