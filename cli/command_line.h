// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "bit_timing_command.h"

#include <QString>
#include <QStringList>

enum class Subcommand { Info, Read, Write, Reset, Status, Ports, BitTiming, Diff, Show };

// One run of the tool, as the command line asks for it.
struct Invocation
{
    Subcommand command = Subcommand::Info;
    QString port;            // the first of `ports`
    QStringList ports;       // write, info and diff: every --port given, each a device to serve at once
    bool json = false;       // info, status, ports, write, diff: JSON output
    QString file;            // read: output ("" or "-": standard output); write, diff, show: input ("-": standard input)
    QString otherFile;       // diff of two files: the second
    bool confirmed = false;  // reset --yes
    int watchMs = 0;         // status: pause between readings; 0 reads once
    int count = 0;           // status: number of readings when watching; 0 until interrupted
    BitTimingRequest bitTiming;
};

struct ParsedCommandLine
{
    enum Outcome { Run, ShowText, UsageError };
    Outcome outcome = UsageError;
    Invocation invocation;
    QString text;   // ShowText: help or version for standard output; UsageError: the message
};

// `arguments` as QCoreApplication::arguments() gives them, program first.
ParsedCommandLine parseCommandLine(const QStringList &arguments);
