// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config_file_format.h"
#include "device_output.h"
#include "device_session.h"
#include "invocation.h"
#include "subcommand.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

// A trial write (write --trial, reset --yes --trial): the device's
// configuration is saved before the write, and for some seconds after it the
// channels' controllers are watched; when one runs into trouble on its bus
// (TrialRules), or a stop signal comes before the new configuration is
// proven, the saved configuration is written back and verified.

struct TrialSettings
{
    int seconds = 0;     // 0: no trial
    int maxErrors = 0;   // 0: no limit but the error-warning limit
    QString backup;      // --backup: a file, or a directory; empty for the default directory

    bool enabled() const { return seconds > 0; }
};

// --trial, --max-errors and --backup, as write and reset take them.
QList<OptionSpec> trialOptions();

// The options, checked against each other; with several devices --backup
// must name a folder. False after saying why (a usage error).
bool trialSettingsOf(const Invocation &invocation, bool severalDevices, TrialSettings *settings);

// What the trial keeps from before the write.
struct TrialStart
{
    QString port;
    QString serial;
    QString backupPath;
    DecodedConfigFile backup;   // the saved file, as a write of it writes it
    StatusRecord before;
    int channels = 0;
    QElapsedTimer sinceWrite;   // started when the write was acknowledged, before its read-back
};

// Saves what the device holds (`current`, just read) as a configuration
// file and takes one status reading. Returns ExitOk, or the exit code after
// saying why nothing was changed.
int startTrial(DeviceSession &session, const QString &port, const UploadResult &current,
               const TrialSettings &settings, DeviceOutput &out, TrialStart *start);

// The write was acknowledged: the times the trial tells count from now.
void markWritten(TrialStart *start);

// After a verified write: watches the channels for the trial's seconds and
// rolls back when a rule or a stop signal says so. Returns ExitOk (kept),
// ExitRolledBack, or ExitDeviceFailure (the device went away, or the rollback
// failed: then the backup and the command that writes it back are named).
int watchTrial(DeviceSession &session, const TrialStart &start, const TrialSettings &settings, DeviceOutput &out);

// "the previous configuration is saved in PATH; to write it back: zelvan-cli
// write PATH --port PORT", for any end that leaves the device unproven.
QString restoreHint(const TrialStart &start);
