// SPDX-License-Identifier: Apache-2.0
#include "trial_write.h"

#include "config_file.h"
#include "config_file_keys.h"
#include "device_access.h"
#include "exit_codes.h"
#include "file_io.h"
#include "product_model.h"
#include "progress_line.h"
#include "step_names.h"
#include "stop_signals.h"
#include "trial_rules.h"
#include "written_configuration.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr int MaxTrialSeconds = 3600;
constexpr int MaxCounter = 255;
constexpr int ProgressEveryMs = 100;

const QString TrialOption = QStringLiteral("trial");
const QString MaxErrorsOption = QStringLiteral("max-errors");
const QString BackupOption = QStringLiteral("backup");

// $XDG_STATE_HOME/zelvan/backups, by default ~/.local/state/zelvan/backups.
QString defaultBackupDirectory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/zelvan/backups");
}

// "987654321-20261216T033005Z": the serial number, only what is safe in a
// file name, and the time in UTC.
QString backupName(const QString &serial)
{
    QString safe = serial;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return (safe.isEmpty() ? QStringLiteral("device") : safe) + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// A new file in the directory, never one that is there already.
bool writeNewFile(const QString &directory, const QString &name, const QByteArray &text, QString *path, QString *error)
{
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot make the folder %1").arg(directory);
        return false;
    }
    for (int n = 1; n < 100; ++n) {
        *path = QDir(directory).filePath(name + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
                                         + QStringLiteral(".json"));
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            *error = QStringLiteral("cannot write %1: %2").arg(*path, file.errorString());
            return false;
        }
        if (file.write(text) != text.size() || !file.flush()) {
            *error = QStringLiteral("cannot write %1: %2").arg(*path, file.errorString());
            file.remove();
            return false;
        }
        return true;
    }
    *error = QStringLiteral("cannot find a free name for %1 in %2").arg(name, directory);
    return false;
}

QString countersText(const ChannelStatus &status)
{
    return QStringLiteral("%1 %2, %3 %4")
        .arg(QLatin1String(RxErrorsName))
        .arg(status.rxErrors)
        .arg(QLatin1String(TxErrorsName))
        .arg(status.txErrors);
}

// "CH1 ES 97/0  CH2 - 0/0": each channel's trouble flags and counters.
QString readingText(const StatusRecord &status, int channels)
{
    QStringList parts;
    for (int c = 0; c < channels; ++c) {
        if (!status.hasChannel(c)) {
            parts << QStringLiteral("%1 ?").arg(channelGroupKey(c));
            continue;
        }
        const ChannelStatus channel = status.channel(c);
        QStringList flags;
        for (const char *flag : {"ES", "BS"}) {
            if (TrialRules::hasFlag(channel, flag))
                flags << QLatin1String(flag);
        }
        parts << QStringLiteral("%1 %2 %3/%4")
                     .arg(channelGroupKey(c), flags.isEmpty() ? QStringLiteral("-") : flags.join(QLatin1Char('+')))
                     .arg(channel.rxErrors)
                     .arg(channel.txErrors);
    }
    return parts.join(QStringLiteral("  "));
}

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

QString deviceName(const TrialStart &start)
{
    return QStringLiteral("the device with serial number %1 on %2").arg(start.serial, start.port);
}

QJsonObject trialJson(const TrialSettings &settings, const TrialStart &start, int readings,
                      const std::optional<TrialRules::Trigger> &trigger, const QString &stopSignal, qint64 afterMs,
                      const QVector<ChannelStatus> &highest)
{
    QJsonArray channels;
    for (int c = 0; c < highest.size(); ++c)
        channels.append(QJsonObject{{QStringLiteral("channel"), channelGroupKey(c)},
                                    {QLatin1String(RxErrorsName), highest[c].rxErrors},
                                    {QLatin1String(TxErrorsName), highest[c].txErrors}});
    QJsonValue cause;
    if (trigger) {
        cause = QJsonObject{{QStringLiteral("channel"), channelGroupKey(trigger->channel)},
                            {QStringLiteral("cause"), trigger->what},
                            {QStringLiteral("after_ms"), afterMs},
                            {QLatin1String(RxErrorsName), trigger->status.rxErrors},
                            {QLatin1String(TxErrorsName), trigger->status.txErrors}};
    } else if (!stopSignal.isEmpty()) {
        cause = QJsonObject{{QStringLiteral("channel"), QJsonValue()},
                            {QStringLiteral("cause"), stopSignal},
                            {QStringLiteral("after_ms"), afterMs},
                            {QLatin1String(RxErrorsName), QJsonValue()},
                            {QLatin1String(TxErrorsName), QJsonValue()}};
    }
    return {{QStringLiteral("seconds"), settings.seconds},
            {QStringLiteral("readings"), readings},
            {QStringLiteral("trigger"), cause},
            {QStringLiteral("highest"), channels},
            {QStringLiteral("backup"), start.backupPath}};
}

// Writes the saved configuration back and verifies it, as a plain write of
// the backup would.
int rollBack(DeviceSession &session, const TrialStart &start, const QString &why, DeviceOutput &out)
{
    out.phaseStarted(RollbackSlug);
    const WrittenConfiguration previous{start.backup.cfg, erasedImageWith(start.backup.lists)};
    const TransferResult written = withProgress(out, [&](const auto &progress) {
        return session.download(previous.configuration, previous.filterImage, progress);
    });
    if (verifyWritten(session, written, previous, out, WriteKind::Rollback) != ExitOk) {
        out.error(QStringLiteral("could not roll back %1 (%2); %3").arg(deviceName(start), why, restoreHint(start)));
        return ExitDeviceFailure;
    }
    // Where the run stopped is the trial; the rollback went through.
    out.phaseStarted(TrialSlug);
    out.error(QStringLiteral("rolled back %1: %2; the device holds its previous configuration again, verified")
                  .arg(deviceName(start), why));
    return ExitRolledBack;
}
}

QList<OptionSpec> trialOptions()
{
    return {
        {{TrialOption},
         QStringLiteral("Watches the bus for <seconds> after the write and puts the previous configuration back "
                        "when a channel runs into trouble: a channel clear before the write that shows ES "
                        "(a counter reached 96) or BS (bus off), or a counter reaching --max-errors; a channel "
                        "already in error before, whose RxERR or TxERR rises %1 or more above its lowest reading "
                        "since the write. A stop signal during the trial puts it back too, and the tool then ends "
                        "as the signal ends it (128 + n); a second signal stops at once. The previous configuration "
                        "is saved first (--backup).")
             .arg(TrialRules::RiseLimit),
         QStringLiteral("seconds"), QStringLiteral("a whole number of seconds from 1 to %1").arg(MaxTrialSeconds)},
        {{MaxErrorsOption},
         QStringLiteral("With --trial: also puts the previous configuration back when a counter of a channel "
                        "clear before the write reaches <n>."),
         QStringLiteral("n"), QStringLiteral("a number of errors from 1 to %1").arg(MaxCounter)},
        {{BackupOption},
         QStringLiteral("With --trial: where the previous configuration is saved, a file or a folder (with several "
                        "devices, a folder); by default a file named by serial number and UTC time in "
                        "$XDG_STATE_HOME/zelvan/backups."),
         QStringLiteral("path"), QStringLiteral("a file or folder name")},
    };
}

bool trialSettingsOf(const Invocation &invocation, bool severalDevices, TrialSettings *settings)
{
    if (!invocation.isSet(TrialOption)) {
        for (const QString &option : {MaxErrorsOption, BackupOption}) {
            if (invocation.isSet(option)) {
                invocation.usageError(QStringLiteral("--%1 needs --trial").arg(option));
                return false;
            }
        }
        return true;
    }
    const auto number = [&](const QString &option, int max, int *value) {
        bool ok = false;
        *value = invocation.value(option).toInt(&ok);
        if (ok && *value >= 1 && *value <= max)
            return true;
        invocation.usageError(invocation.refusedValue(option));
        return false;
    };
    if (!number(TrialOption, MaxTrialSeconds, &settings->seconds))
        return false;
    if (invocation.isSet(MaxErrorsOption) && !number(MaxErrorsOption, MaxCounter, &settings->maxErrors))
        return false;
    settings->backup = invocation.value(BackupOption);
    if (severalDevices && !settings->backup.isEmpty() && !QFileInfo(settings->backup).isDir()) {
        invocation.usageError(QStringLiteral("with several devices, --backup names a folder, and %1 is none")
                                  .arg(settings->backup));
        return false;
    }
    return true;
}

QString restoreHint(const TrialStart &start)
{
    return QStringLiteral("the previous configuration is saved in %1; to write it back: zelvan-cli write %1 --port %2")
        .arg(start.backupPath, start.port);
}

int startTrial(DeviceSession &session, const QString &port, const UploadResult &current,
               const TrialSettings &settings, DeviceOutput &out, TrialStart *start)
{
    start->port = port;
    start->serial = session.identity().serialNoText();
    start->channels = channelCount(session.identity().product_type());
    if (start->channels == 0) {
        out.error(QStringLiteral("the device's product type %1 is not one this program knows, so its channels "
                                 "cannot be watched; nothing was changed")
                      .arg(session.identity().productTypeText()));
        return ExitDeviceFailure;
    }
    FilterLists lists;
    lists.rebuild(current.filterImage, current.configuration);
    const QByteArray text = encodeConfigFile(current.configuration, lists, session.identity());
    QString error;
    if (!decodeConfigFile(text, &start->backup, &error)) {
        out.error(QStringLiteral("the configuration the device holds cannot be saved as a file (%1); nothing was "
                                 "changed").arg(error));
        return ExitDeviceFailure;
    }
    const bool intoFolder = settings.backup.isEmpty() || QFileInfo(settings.backup).isDir();
    if (intoFolder) {
        const QString folder = settings.backup.isEmpty() ? defaultBackupDirectory() : settings.backup;
        if (!writeNewFile(folder, backupName(start->serial), text, &start->backupPath, &error)) {
            out.error(error + QStringLiteral("; nothing was changed"));
            return ExitFileError;
        }
    } else {
        start->backupPath = settings.backup;
        if (!writeOutputFile(start->backupPath, text)) {
            out.error(QStringLiteral("the previous configuration could not be saved; nothing was changed"));
            return ExitFileError;
        }
    }
    out.note(QStringLiteral("saved the configuration of %1 in %2").arg(deviceName(*start), start->backupPath));
    const Reply reading = session.exchange(CmdGetSystat);
    if (!reading.ok()) {
        out.error(QStringLiteral("the status could not be read before the write (%1); nothing was changed")
                      .arg(failureReason(reading)));
        return ExitDeviceFailure;
    }
    start->before = session.status();
    return ExitOk;
}

void markWritten(TrialStart *start)
{
    start->sinceWrite.start();
}

int watchTrial(DeviceSession &session, const TrialStart &start, const TrialSettings &settings, DeviceOutput &out)
{
    out.phaseStarted(TrialSlug);
    TrialRules rules(start.before, start.channels, settings.maxErrors);
    ProgressLine line(out.isTerminal());
    QElapsedTimer clock;
    clock.start();
    const qint64 trialMs = qint64(settings.seconds) * 1000;
    QElapsedTimer shown;
    int readings = 0;
    std::optional<TrialRules::Trigger> trigger;
    bool stopped = false;
    while (clock.elapsed() < trialMs) {
        if (StopSignals::received() != 0) {
            stopped = true;
            break;
        }
        const Reply reply = session.exchange(CmdGetSystat);
        if (!reply.ok()) {
            if (reply.failure == ReplyFailure::Interrupted) {
                stopped = true;
                break;
            }
            line.clear();
            const qint64 afterMs = start.sinceWrite.elapsed();
            out.detail(QStringLiteral("trial"),
                       trialJson(settings, start, readings, std::nullopt, {}, afterMs, rules.highest()));
            out.error(QStringLiteral("the status of %1 could not be read %2 after the write (%3); the device holds "
                                     "the new configuration, not proven; %4")
                          .arg(deviceName(start), seconds(afterMs), failureReason(reply), restoreHint(start)));
            return ExitDeviceFailure;
        }
        ++readings;
        trigger = rules.check(session.status());
        if (trigger)
            break;
        // The line is read faster than a person reads the progress.
        if (!shown.isValid() || shown.elapsed() >= ProgressEveryMs) {
            line.show(QStringLiteral("trial %1 of %2 s: %3")
                          .arg(QString::number(double(clock.elapsed()) / 1000.0, 'f', 1))
                          .arg(settings.seconds)
                          .arg(readingText(session.status(), start.channels)));
            shown.start();
        }
    }
    line.clear();
    const qint64 afterMs = start.sinceWrite.elapsed();
    const QString signal = stopped ? QLatin1String(StopSignals::name(StopSignals::received())) : QString();
    out.detail(QStringLiteral("trial"), trialJson(settings, start, readings, trigger, signal, afterMs, rules.highest()));

    if (!trigger && !stopped) {
        QStringList highest;
        for (int c = 0; c < rules.highest().size(); ++c)
            highest << QStringLiteral("%1 %2/%3")
                           .arg(channelGroupKey(c))
                           .arg(rules.highest()[c].rxErrors)
                           .arg(rules.highest()[c].txErrors);
        const QString limit = settings.maxErrors > 0
                                  ? QStringLiteral("the error-warning limit or %1 errors").arg(settings.maxErrors)
                                  : QStringLiteral("the error-warning limit");
        out.note(QStringLiteral("kept the new configuration of %1: no channel reached %2 in %3 s (%4 readings); "
                                "highest counters %5 (%6/%7)")
                     .arg(deviceName(start), limit)
                     .arg(settings.seconds)
                     .arg(readings)
                     .arg(highest.join(QStringLiteral(", ")), QLatin1String(RxErrorsName),
                          QLatin1String(TxErrorsName)));
        return ExitOk;
    }
    QString why;
    if (trigger) {
        why = QStringLiteral("%1 showed %2 %3 after the write (%4)")
                  .arg(channelGroupKey(trigger->channel), trigger->what, seconds(afterMs),
                       countersText(trigger->status));
    } else {
        why = QStringLiteral("interrupted by %1 %2 after the write, before the new configuration was proven")
                  .arg(signal, seconds(afterMs));
        // The rollback runs on; a second signal stops it.
        StopSignals::letFirstPass();
        session.discardInterruptedReply();
    }
    return rollBack(session, start, why, out);
}
