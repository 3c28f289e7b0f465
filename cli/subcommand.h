// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "invocation.h"

#include <QList>
#include <QString>

// What a command does with --port.
enum class PortUse {
    None,             // takes no port
    One,              // needs one port
    Several,          // needs one or more, served at once
    SeveralOrFiles,   // ports or files (diff)
    OneOrFile,        // a port or a file (show)
};

// An option of a command besides --port and --json.
struct OptionSpec
{
    QStringList names;   // the long name last
    QString description;
    QString valueName;   // empty for a switch
    QString expected;    // what its value must be, for the message that refuses one
};

struct Positional
{
    QString name;
    QString description;
    QString syntax;      // as the usage line shows it: "file" or "[file]"
    QString missing;     // the problem when it is left out; empty when it may be
    bool isFile = true;  // a file name, where "" is refused and "-" is a standard stream
    bool isOutput = false;
};

// One command of zelvan-cli: everything its help, the parser and the run
// need, in one row of subcommands().
struct Subcommand
{
    QString name;
    QString summary;       // its line in the command list of zelvan-cli --help (and the manual page)
    QString description;   // the first paragraph of zelvan-cli help NAME
    PortUse ports = PortUse::One;
    QString jsonHelp;      // what --json prints; empty: it takes no --json
    QList<OptionSpec> options;
    QList<Positional> positionals;
    int (*run)(const Invocation &) = nullptr;

    bool servesSeveral() const { return ports == PortUse::Several || ports == PortUse::SeveralOrFiles; }
};

// Every command, in the order zelvan-cli --help lists them.
const QList<Subcommand> &subcommands();
const Subcommand *findSubcommand(const QString &name);
