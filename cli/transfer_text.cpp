// SPDX-License-Identifier: Apache-2.0
#include "transfer_text.h"

#include "printable_text.h"
#include "reply_frame.h"
#include "stop_signals.h"
#include "transfer_step_names.h"

namespace {
QString stepName(const TransferStep &step)
{
    return transferStepText(QString::fromLatin1(transferStepName(step).cli), step);
}

QString byteCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

// Why a wait ended without a reply, told from the bytes that came.
QString unansweredReason(const DeviceSession::Reply &reply)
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

QString stepProgressText(const TransferStep &step)
{
    return QStringLiteral("[%1/%2] ").arg(step.index, 2).arg(step.total) + stepName(step);
}

QString stepFailureText(const TransferStep &step, const DeviceSession &session)
{
    const QString what = step.kind == TransferStep::ReadBlock || step.kind == TransferStep::WriteBlock
        ? QStringLiteral("filter block %1").arg(step.block)
        : QStringLiteral("the configuration record");
    if (session.lastFailure() == DeviceSession::Failure::Interrupted)
        return QStringLiteral("%1 at step %2 of %3, %4")
            .arg(failureReason(session))
            .arg(step.index)
            .arg(step.total)
            .arg(stepName(step).toLower());
    QString outcome;
    if (step.kind == TransferStep::Pause)
        outcome = QStringLiteral("the pause after writing failed");
    else if (session.lastFailure() == DeviceSession::Failure::StrayBytes)
        outcome = what + (step.isWrite() ? QStringLiteral(" was not sent") : QStringLiteral(" was not requested"));
    else if (step.isWrite() && session.lastFailure() == DeviceSession::Failure::ExtraBytes)
        outcome = what + QStringLiteral(" was acknowledged, but not alone");
    else if (step.isWrite())
        outcome = what + QStringLiteral(" was not acknowledged");
    else
        outcome = what + QStringLiteral(" could not be read");
    return QStringLiteral("%1 (%2)").arg(outcome, failureReason(session));
}

QString failureReason(const DeviceSession &session)
{
    const DeviceSession::Reply &reply = session.lastReply();
    switch (reply.failure) {
    case DeviceSession::Failure::None: return QStringLiteral("no error reported");
    case DeviceSession::Failure::NoLink: return QStringLiteral("the port is not open");
    case DeviceSession::Failure::Silence: return unansweredReason(reply);
    case DeviceSession::Failure::Overrun:
        return QStringLiteral("the device kept sending bytes (%1) that never formed a valid reply")
            .arg(reply.received.size());
    case DeviceSession::Failure::BadBlock:
        if (reply.block != reply.requestedBlock)
            return QStringLiteral("the device answered with filter block %1 instead of %2")
                .arg(reply.block)
                .arg(reply.requestedBlock);
        return QStringLiteral("the device sent filter block %1 with %2 instead of %3")
            .arg(reply.requestedBlock)
            .arg(byteCount(reply.payloadSize), byteCount(FilterImage::BlockSize));
    case DeviceSession::Failure::StrayBytes:
        return QStringLiteral("before it went out, the device sent %1 that answer no command: %2")
            .arg(byteCount(reply.unexpected.size()), quotedBytes(reply.unexpected));
    case DeviceSession::Failure::ExtraBytes:
        return QStringLiteral("the device sent %1 more right after its reply: %2")
            .arg(byteCount(reply.unexpected.size()), quotedBytes(reply.unexpected));
    case DeviceSession::Failure::WrongLength:
        return QStringLiteral("the device sent a record of %1 instead of %2")
            .arg(byteCount(reply.payloadSize), byteCount(RecordSize));
    case DeviceSession::Failure::LinkLost: return QStringLiteral("the device went away: the port hung up");
    case DeviceSession::Failure::Interrupted: return interruptionText();
    }
    return QStringLiteral("unknown failure");
}

QString interruptionText()
{
    return QStringLiteral("interrupted by %1").arg(QLatin1String(StopSignals::name(StopSignals::received())));
}
