// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sysinfo_record.h"
#include "transfer.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// Where the run on one device says what it did. A device served alone has
// the terminal (TerminalOutput); each of several devices served at once has
// its report (DeviceReport), from which its summary line is made.
class DeviceOutput
{
public:
    virtual ~DeviceOutput() = default;

    // Messages for the person at the terminal, and what a script reads.
    virtual void error(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    virtual void note(const QString &message) = 0;
    virtual bool output(const QByteArray &bytes) = 0;
    // Progress lines and notes are for a person at a terminal.
    virtual bool isTerminal() const = 0;

    // How far the run got, for its summary line.
    virtual void identified(const SysInfoRecord &) {}
    virtual void stepStarted(const TransferStep &) {}
    // A phase after the transfers (step_names.h: trial, rollback), named in
    // the summary line from then on when the run does not end well.
    virtual void phaseStarted(const char *) {}
    // A field for the run's JSON summary line.
    virtual void detail(const QString &, const QJsonValue &) {}
};

// The terminal: console.h's functions.
class TerminalOutput : public DeviceOutput
{
public:
    void error(const QString &message) override;
    void warning(const QString &message) override;
    void note(const QString &message) override;
    bool output(const QByteArray &bytes) override;
    bool isTerminal() const override;
};
