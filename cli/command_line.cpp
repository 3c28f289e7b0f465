#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
constexpr double MaxWatchSeconds = 24 * 3600;

struct SubcommandEntry
{
    const char *name;
    Subcommand command;
    const char *description;
};

const SubcommandEntry Subcommands[] = {
    {"info", Subcommand::Info,
     "Shows the device's product type, model, firmware version, component number and serial number."},
    {"read", Subcommand::Read,
     "Reads the device's whole configuration (bit rates, routes, filter tables and the bytes this program does not "
     "interpret) into a configuration file; to standard output when FILE is left out or is -."},
    {"write", Subcommand::Write,
     "Checks the configuration file, writes it into the device (the sixteen filter blocks, then the record), reads "
     "the device again and verifies that it holds what the file says. Nothing is sent for an invalid file. FILE - "
     "reads standard input."},
    {"reset", Subcommand::Reset,
     "Restores the device's factory settings: 250 Kbps on every channel, every channel routed to the others, "
     "acceptance filter off and empty filter tables; the pass-through bytes are kept. Needs --yes."},
    {"status", Subcommand::Status,
     "Shows each channel's controller flags and error counters: RBS receive buffer status, DOS data overrun, TBS "
     "transmit buffer status, TCS transmission complete, RS receive status, TS transmit status, ES error status, "
     "BS bus status (1 set, 0 clear), RxERR and TxERR the receive and transmit error counters."},
    {"ports", Subcommand::Ports,
     "Lists the serial ports present, to tell which one the device is on: name, path, description, manufacturer, "
     "serial number, USB vendor:product IDs and any /dev/serial/by-id link. Needs no --port."},
};

const char ToolDescription[] =
    "Reads, writes, resets and watches Zelvan CAN bridge/repeater devices over a serial port.\n"
    "\n"
    "Commands (each but ports takes --port PORT; zelvan-cli COMMAND --help for more):\n"
    "  info     the device's identity\n"
    "  read     the whole configuration into a configuration file\n"
    "  write    a configuration file into the device, verified\n"
    "  reset    the factory settings (needs --yes)\n"
    "  status   each channel's controller flags and error counters\n"
    "  ports    the serial ports present, with what the system tells about each\n"
    "\n"
    "Exit codes: 0 done; 1 port, device or transfer failure; 2 wrong command line;\n"
    "3 invalid configuration file (nothing sent); 4 the device holds something other\n"
    "than what was written; 5 reset without --yes (nothing sent); 6 a local file\n"
    "could not be read or written; 128 + n ended by signal n (130 SIGINT, 143 SIGTERM,\n"
    "129 SIGHUP), with the port closed; a write so ended may leave a partial\n"
    "configuration in the device.";

ParsedCommandLine usageError(const QString &message)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::UsageError;
    parsed.text = message;
    return parsed;
}

ParsedCommandLine showText(const QString &text)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::ShowText;
    parsed.text = text;
    return parsed;
}

// Puts the command name into the usage line: "Usage: zelvan-cli read [options] [file]".
QString subcommandHelp(const QCommandLineParser &parser, const QString &program, const QString &name)
{
    QString help = parser.helpText();
    const QString usage = QStringLiteral("Usage: ") + program + ' ';
    if (help.startsWith(usage))
        help.insert(usage.size(), name + ' ');
    return help;
}

ParsedCommandLine parseSubcommand(const SubcommandEntry &entry, const QString &program, const QStringList &rest)
{
    const QString name = QLatin1String(entry.name);
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(entry.description));
    const QCommandLineOption help = parser.addHelpOption();
    const bool needsPort = entry.command != Subcommand::Ports;
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The device's serial port: a name such as ttyUSB0, or a path such as "
                                                 "/dev/ttyUSB0."),
                                  QStringLiteral("port"));
    if (needsPort)
        parser.addOption(port);
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Prints one JSON document instead of text."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Confirms the reset."));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("Reads the status again every <seconds> (decimals allowed), each "
                                                  "reading under a line with the local time."),
                                   QStringLiteral("seconds"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("With --watch: stops after <n> readings instead of running until "
                                                  "interrupted."),
                                   QStringLiteral("n"));
    int maxPositional = 0;
    switch (entry.command) {
    case Subcommand::Read:
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Where to write the configuration file."),
                                     QStringLiteral("[file]"));
        maxPositional = 1;
        break;
    case Subcommand::Write:
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The configuration file to write."));
        maxPositional = 1;
        break;
    case Subcommand::Reset: parser.addOption(yes); break;
    case Subcommand::Status: parser.addOptions({watch, count}); break;
    case Subcommand::Ports: parser.addOption(json); break;
    case Subcommand::Info: break;
    }

    const QString tryHelp = QStringLiteral("; try zelvan-cli %1 --help").arg(name);
    if (!parser.parse(QStringList{program} + rest))
        return usageError(name + QStringLiteral(": ") + parser.errorText() + tryHelp);
    if (parser.isSet(help))
        return showText(subcommandHelp(parser, program, name));

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        return usageError(QStringLiteral("%1: unexpected argument \"%2\"%3").arg(name, positional.at(maxPositional), tryHelp));
    if (entry.command == Subcommand::Write && positional.isEmpty())
        return usageError(name + QStringLiteral(": the configuration file to write is missing") + tryHelp);
    if (needsPort && (!parser.isSet(port) || parser.value(port).isEmpty()))
        return usageError(name + QStringLiteral(": --port is missing") + tryHelp);

    Invocation invocation;
    invocation.command = entry.command;
    if (needsPort)
        invocation.port = parser.value(port);
    invocation.json = entry.command == Subcommand::Ports && parser.isSet(json);
    invocation.file = positional.value(0);
    invocation.confirmed = entry.command == Subcommand::Reset && parser.isSet(yes);
    if (entry.command == Subcommand::Status) {
        if (parser.isSet(watch)) {
            bool ok = false;
            const double seconds = parser.value(watch).toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > MaxWatchSeconds)
                return usageError(name + QStringLiteral(": --watch takes a number of seconds above 0, at most 86400") + tryHelp);
            invocation.watchMs = qMax(1, qRound(seconds * 1000));
        }
        if (parser.isSet(count)) {
            bool ok = false;
            invocation.count = parser.value(count).toInt(&ok);
            if (!ok || invocation.count < 1)
                return usageError(name + QStringLiteral(": --count takes a whole number of readings, 1 or more") + tryHelp);
            if (!parser.isSet(watch))
                return usageError(name + QStringLiteral(": --count needs --watch") + tryHelp);
        }
    }
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Run;
    parsed.invocation = invocation;
    return parsed;
}
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    const QString program = arguments.value(0, QStringLiteral("zelvan-cli"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(ToolDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info, read, write, reset, status or ports."),
                                 QStringLiteral("command [command options]"));
    // Everything after the command word belongs to the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments))
        return usageError(parser.errorText() + QStringLiteral("; try zelvan-cli --help"));

    const QStringList words = parser.positionalArguments();
    if (parser.isSet(help))
        return showText(parser.helpText());
    if (parser.isSet(version))
        return showText(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion()));
    if (words.isEmpty())
        return usageError(QStringLiteral("no command given; try zelvan-cli --help"));

    for (const SubcommandEntry &entry : Subcommands) {
        if (words.first() == QLatin1String(entry.name))
            return parseSubcommand(entry, program, words.mid(1));
    }
    return usageError(QStringLiteral("unknown command \"%1\"; the commands are info, read, write, reset, status and ports; "
                                     "try zelvan-cli --help")
                          .arg(words.first()));
}
