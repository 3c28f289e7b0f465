#include "transfer_text.h"
#include "stop_signals.h"

namespace {
QString stepName(const TransferStep &step)
{
    switch (step.kind) {
    case TransferStep::ReadConfig: return QStringLiteral("Reading configuration record");
    case TransferStep::ReadBlock: return QStringLiteral("Reading filter block %1/%2").arg(step.block).arg(FilterImage::Blocks);
    case TransferStep::WriteBlock: return QStringLiteral("Writing filter block %1/%2").arg(step.block).arg(FilterImage::Blocks);
    case TransferStep::WriteConfig: return QStringLiteral("Writing configuration record");
    case TransferStep::Pause: return QStringLiteral("Waiting for the device to apply the settings");
    }
    return QString();
}
}

QString stepProgressText(const TransferStep &step)
{
    return QStringLiteral("[%1/%2] ").arg(step.index, 2).arg(step.total) + stepName(step);
}

QString stepFailureText(const TransferStep &step, DeviceSession::Failure why)
{
    if (why == DeviceSession::Failure::Interrupted)
        return QStringLiteral("%1 at step %2 of %3, %4")
            .arg(failureReason(why))
            .arg(step.index)
            .arg(step.total)
            .arg(stepName(step).toLower());
    QString what;
    switch (step.kind) {
    case TransferStep::ReadConfig: what = QStringLiteral("the configuration record could not be read"); break;
    case TransferStep::ReadBlock: what = QStringLiteral("filter block %1 could not be read").arg(step.block); break;
    case TransferStep::WriteBlock: what = QStringLiteral("filter block %1 was not acknowledged").arg(step.block); break;
    case TransferStep::WriteConfig: what = QStringLiteral("the configuration record was not acknowledged"); break;
    case TransferStep::Pause: what = QStringLiteral("the pause after writing failed"); break;
    }
    return QStringLiteral("%1 (%2)").arg(what, failureReason(why));
}

QString failureReason(DeviceSession::Failure why)
{
    switch (why) {
    case DeviceSession::Failure::None: return QStringLiteral("no error reported");
    case DeviceSession::Failure::NoLink: return QStringLiteral("the port is not open");
    case DeviceSession::Failure::Silence: return QStringLiteral("no answer from the device");
    case DeviceSession::Failure::Overrun: return QStringLiteral("the device sent bytes that never formed a valid reply");
    case DeviceSession::Failure::BadBlock: return QStringLiteral("the device answered with another filter block");
    case DeviceSession::Failure::LinkLost: return QStringLiteral("the device went away: the port hung up");
    case DeviceSession::Failure::Interrupted:
        return QStringLiteral("interrupted by %1").arg(QLatin1String(StopSignals::name(StopSignals::received())));
    }
    return QStringLiteral("unknown failure");
}
