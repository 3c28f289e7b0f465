// SPDX-License-Identifier: Apache-2.0
#include "command_line.h"
#include "exit_codes.h"
#include "help_text.h"
#include "port_opener.h"
#include "printable_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>

namespace {
constexpr double MaxWatchSeconds = 24 * 3600;

struct SubcommandEntry
{
    const char *name;
    Subcommand command;
    const char *description;
    const char *summary;   // its line in the command list of zelvan-cli --help, which the manual page reads
};

const SubcommandEntry Subcommands[] = {
    {"info", Subcommand::Info,
     "Shows the device's product type, model, firmware version, component number and serial number; --json prints "
     "them as one JSON object. With --port given several times the devices are asked at once and each gets one "
     "summary line (see zelvan-cli --help); with --json that line is a JSON object that also holds the identity.",
     "the device's identity"},
    {"read", Subcommand::Read,
     "Reads the device's whole configuration (bit rates, routes, filter tables and the bytes this program does not "
     "interpret) into a configuration file; to standard output when FILE is left out or is -.",
     "the whole configuration into a configuration file"},
    {"write", Subcommand::Write,
     "Checks the configuration file, writes it into the device (the sixteen filter blocks, then the record), reads "
     "the device again and verifies that it holds what the file says. Nothing is sent for an invalid file. FILE - "
     "reads standard input. With --port given several times all the devices are written at once and each gets one "
     "summary line (see zelvan-cli --help); --json makes every device's line a JSON object: {\"port\", "
     "\"serial_no\", \"result\", \"failed_step\"}, serial_no and failed_step null when unknown or none. On a "
     "terminal, a write to one device ends with a line saying what was written and verified, into which device.",
     "a configuration file into the device, verified"},
    {"reset", Subcommand::Reset,
     "Restores the device's factory settings: 250 Kbps on every channel, every channel routed to the others, "
     "acceptance filter off and empty filter tables; the pass-through bytes are kept. Needs --yes.",
     "the factory settings (needs --yes)"},
    {"status", Subcommand::Status,
     "Shows each channel's controller flags and error counters: RBS receive buffer status, DOS data overrun, TBS "
     "transmit buffer status, TCS transmission complete, RS receive status, TS transmit status, ES error status, "
     "BS bus status (1 set, 0 clear), RxERR and TxERR the receive and transmit error counters. --json prints each "
     "reading as one line of JSON with an ISO 8601 time: {\"time\", \"port\", \"channels\": [{\"channel\": \"CH1\", "
     "\"RBS\": 0, ..., \"RxERR\": 0, \"TxERR\": 0}, ...]}, null where a short reply left a channel out.",
     "each channel's controller flags and error counters"},
    {"ports", Subcommand::Ports,
     "Lists the serial ports present, to tell which one the device is on: name, path, description, manufacturer, "
     "serial number, USB vendor:product IDs and any /dev/serial/by-id link. Needs no --port.",
     "the serial ports present, with what the system tells about each"},
    {"diff", Subcommand::Diff,
     "Compares devices with a configuration file without writing to them: only\n"
     "read commands are sent (identity, record, the sixteen filter blocks). With\n"
     "--port given several times the devices are read at once. Each device gets\n"
     "one line PORT SERIAL RESULT STEP as for write (see zelvan-cli --help), RESULT\n"
     "being same, differs or failed; after it one line per difference, naming the\n"
     "field by its path in the file, then the file's value and the device's:\n"
     "  bit_rates.CH2: file 250 Kbps (001C0003), device 500 Kbps (001C0001)\n"
     "  routes.CH1: file CH2 CH3, device CH2\n"
     "  filters.sff: only in the file: CAN1 0x123\n"
     "  opaque.pass_through_a[5]: file 0x0D, device 0x0C\n"
     "The filter tables compare by what the device would hold after writing the\n"
     "file: the order of the entries in the file does not matter, and the filter\n"
     "memory after the tables is not compared. Given two files and no --port,\n"
     "compares the second with the first in the same way, naming each by its path\n"
     "instead of \"file\" and \"device\". --json prints one object per device:\n"
     "{\"port\", \"serial_no\", \"result\", \"failed_step\", \"differences\": [{\"path\",\n"
     "\"file\", \"device\"}, ...]}, or for two files {\"file\", \"other_file\",\n"
     "\"result\", \"differences\"} with the second file's values under \"device\"; a\n"
     "value only one side holds is null on the other. Exit code: 0 all the same,\n"
     "4 a difference, 1 a device failed (the worst wins), 3 an invalid file.",
     "compare devices (or a second file) with a file, without writing"},
    {"show", Subcommand::Show,
     "Shows a configuration as a person reads it, from a configuration file or,\n"
     "with --port, from the device (only read commands are sent): the device\n"
     "section, each channel's bit rate (preset, bit-timing word, bit rate and\n"
     "sample point), the route matrix as a table, the acceptance filter switch,\n"
     "how many of the 512 filter words the tables use, the four filter tables in\n"
     "their order with ranges as ranges, and the pass-through areas in hex.\n"
     "FILE - reads standard input.",
     "a configuration file or a device's configuration, for reading"},
    {"bit-timing", Subcommand::BitTiming,
     "Decodes a channel's bit-timing word (as the Custom field shows it, e.g. 001C0003) at the 16 MHz CAN clock: "
     "bit rate, sample point, time quanta, prescaler, SJW, sampling and the matching preset; or says why the word "
     "cannot be valid. With --bitrate instead lists the words that reach a bit rate within 0.5 %, best first: "
     "smallest rate error, then nearest to the wanted sample point, then more time quanta per bit; \"exact\" marks "
     "the rate to the bit/s and the sample point to 0.1 %. The default sample point is the CAN in Automation "
     "recommendation: 87.5 % up to 500 kbit/s, 80 % up to 800 kbit/s, 75 % above. Needs no device.",
     "decode a bit-timing word, or find the words for a bit rate"},
};

const char ToolDescription[] =
    "Reads, writes, resets and watches Zelvan CAN bridge/repeater devices over a\n"
    "serial port. The commands that talk to a device take --port PORT (diff and\n"
    "show take it or files); zelvan-cli help COMMAND tells a command's options.\n"
    "\n"
    "--port and --json may also come before the command: zelvan-cli -p ttyUSB0 info.\n"
    "\n"
    "Several devices: write, info and diff take --port several times and serve all\n"
    "the devices at once. Each device's messages go to standard error as\n"
    "\"zelvan-cli: PORT: message\"; then each gets one line on standard output, in the\n"
    "order of the ports, with four fields separated by tabs:\n"
    "  PORT  SERIAL  RESULT  STEP\n"
    "SERIAL is the serial number, \"-\" if the device did not identify itself; RESULT\n"
    "is ok, mismatch (it holds something other than what was written) or failed;\n"
    "for diff same, differs or failed. STEP is \"-\" or where it stopped: connect,\n"
    "write-block-N, write-record, read-block-N, read-record or verify. The exit\n"
    "code is the worst of the devices': 1 if any failed, else 4 if any mismatched\n"
    "or differs, else 0. diff always prints these lines, also for one device.";

const char HelpWord[] = "help";

// -h and --help; QCommandLineParser::addHelpOption() would add --help-all,
// which only lists Qt's own options.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Displays this help and exits."));
}

// What follows the options in zelvan-cli --help: every command of the table
// and every exit status, so that the manual page can be made from it.
QString toolHelpEpilogue()
{
    QList<std::pair<QString, QString>> commands;
    for (const SubcommandEntry &entry : Subcommands)
        commands.append({QLatin1String(entry.name), QLatin1String(entry.summary)});
    commands.append({QLatin1String(HelpWord), QStringLiteral("this text, or a command's")});
    QList<std::pair<QString, QString>> statuses;
    for (const ExitCodeMeaning &status : ExitCodeMeanings) {
        const QString code = status.code == ExitInterrupted ? QStringLiteral("%1+n").arg(int(status.code))
                                                            : QString::number(status.code);
        statuses.append({code, QLatin1String(status.meaning)});
    }
    return helpTable(QStringLiteral("Commands"), commands) + QLatin1Char('\n')
        + helpTable(QStringLiteral("Exit status"), statuses);
}

ParsedCommandLine usageError(const QString &message)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::UsageError;
    parsed.text = message;
    return parsed;
}

// QCommandLineParser's messages end in a full stop; ours go on after them.
QString parserError(const QCommandLineParser &parser)
{
    QString text = parser.errorText();
    if (text.endsWith('.'))
        text.chop(1);
    return text;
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

// What a command does with --port.
enum class PortUse { None, One, Several, SeveralOrFiles, OneOrFile };

PortUse portUse(Subcommand command)
{
    switch (command) {
    case Subcommand::Ports:
    case Subcommand::BitTiming: return PortUse::None;
    case Subcommand::Write:
    case Subcommand::Info: return PortUse::Several;
    case Subcommand::Diff: return PortUse::SeveralOrFiles;
    case Subcommand::Show: return PortUse::OneOrFile;
    case Subcommand::Read:
    case Subcommand::Reset:
    case Subcommand::Status: return PortUse::One;
    }
    return PortUse::One;
}

bool takesJson(Subcommand command)
{
    switch (command) {
    case Subcommand::Info:
    case Subcommand::Status:
    case Subcommand::Ports:
    case Subcommand::Write:
    case Subcommand::Diff: return true;
    default: return false;
    }
}

// What each option that takes a value takes, for the message that refuses a value.
QString expectedValue(const QString &option)
{
    static const QHash<QString, QString> expected = {
        {QStringLiteral("port"), QStringLiteral("a port name such as ttyUSB0 or a path such as /dev/ttyUSB0")},
        {QStringLiteral("watch"), QStringLiteral("a number of seconds above 0, at most 86400")},
        {QStringLiteral("count"), QStringLiteral("a whole number of readings, 1 or more")},
        {QStringLiteral("bitrate"), QStringLiteral("a rate in bit/s above 0 and at most 1000000, like 83333, 83333.33 or 83.333k")},
        {QStringLiteral("sample-point"), QStringLiteral("a percentage above 0 and below 100, like 87.5")},
        {QStringLiteral("sjw"), QStringLiteral("a number of time quanta from 1 to 4")},
        {QStringLiteral("limit"), QStringLiteral("a number of lines, 0 for all")},
    };
    return expected.value(option, QStringLiteral("a value"));
}

// "--watch takes a number of seconds above 0, at most 86400, not \"abc\"".
QString refusedValue(const QString &option, const QString &value)
{
    return QStringLiteral("--%1 takes %2, not %3").arg(option, expectedValue(option), quotedText(value));
}

// An option's value is never empty nor padded with spaces, and an option
// that takes one value is given once (how often --port may come is the
// command's to check).
QString optionValueProblem(const QCommandLineParser &parser, const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        const QString name = option.names().last();
        const QStringList values = parser.values(option);
        for (const QString &value : values) {
            if (value.isEmpty() || (name != QLatin1String("port") && value != value.trimmed()))
                return refusedValue(name, value);
        }
        if (values.size() > 1 && name != QLatin1String("port"))
            return QStringLiteral("--%1 is given %2 times; it takes one value").arg(name).arg(values.size());
    }
    return {};
}

ParsedCommandLine parseSubcommand(const SubcommandEntry &entry, const QString &program, const QStringList &rest)
{
    const QString name = QLatin1String(entry.name);
    QCommandLineParser parser;
    parser.setApplicationDescription(wrapHelpText(QLatin1String(entry.description)));
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    const PortUse ports = portUse(entry.command);
    const bool servesSeveral = ports == PortUse::Several || ports == PortUse::SeveralOrFiles;
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The device's serial port: a name such as ttyUSB0, or a path such as "
                                                 "/dev/ttyUSB0.")
                                      + (servesSeveral ? QStringLiteral(" Give it several times to serve several devices "
                                                                        "at once.")
                                                       : QString()),
                                  QStringLiteral("port"));
    const QCommandLineOption json(QStringLiteral("json"), entry.command == Subcommand::Ports
                                                              ? QStringLiteral("Prints one JSON document instead of text.")
                                                              : QStringLiteral("Prints JSON, one object per line."));
    const QCommandLineOption bitRate(QStringLiteral("bitrate"),
                                     QStringLiteral("Lists the words for this bit rate in bit/s (83333, 83333.33, "
                                                    "83.333k, 1M)."),
                                     QStringLiteral("rate"));
    const QCommandLineOption samplePoint(QStringLiteral("sample-point"),
                                         QStringLiteral("With --bitrate: the wanted sample point in percent; by "
                                                        "default the CAN in Automation recommendation."),
                                         QStringLiteral("percent"));
    const QCommandLineOption sjw(QStringLiteral("sjw"),
                                 QStringLiteral("With --bitrate: the resynchronisation jump width, 1 to 4 time quanta "
                                                "(default 1, as the presets have)."),
                                 QStringLiteral("quanta"));
    const QCommandLineOption limit(QStringLiteral("limit"),
                                   QStringLiteral("With --bitrate: lists at most <n> words (default 10; 0 lists all)."),
                                   QStringLiteral("n"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Confirms the reset."));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("Reads the status again every <seconds> (decimals allowed), each "
                                                  "reading under a line with the local time."),
                                   QStringLiteral("seconds"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("With --watch: stops after <n> readings instead of running until "
                                                  "interrupted."),
                                   QStringLiteral("n"));
    QList<QCommandLineOption> withValues;
    if (ports != PortUse::None) {
        parser.addOption(port);
        withValues << port;
    }
    if (takesJson(entry.command))
        parser.addOption(json);
    int minPositional = 0;
    int maxPositional = 0;
    switch (entry.command) {
    case Subcommand::Read:
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Where to write the configuration file."),
                                     QStringLiteral("[file]"));
        maxPositional = 1;
        break;
    case Subcommand::Write:
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The configuration file to write."));
        minPositional = maxPositional = 1;
        break;
    case Subcommand::Diff:
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The configuration file to compare with."));
        parser.addPositionalArgument(QStringLiteral("other-file"),
                                     QStringLiteral("Without --port: the configuration file to compare with the first."),
                                     QStringLiteral("[other-file]"));
        minPositional = 1;
        maxPositional = 2;
        break;
    case Subcommand::Show:
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("The configuration file to show; without it, --port."),
                                     QStringLiteral("[file]"));
        maxPositional = 1;
        break;
    case Subcommand::Reset: parser.addOption(yes); break;
    case Subcommand::Status:
        parser.addOptions({watch, count});
        withValues << watch << count;
        break;
    case Subcommand::Info:
    case Subcommand::Ports: break;
    case Subcommand::BitTiming:
        parser.addPositionalArgument(QStringLiteral("word"), QStringLiteral("The bit-timing word to decode, in hex."),
                                     QStringLiteral("[word]"));
        parser.addOptions({bitRate, samplePoint, sjw, limit});
        withValues << bitRate << samplePoint << sjw << limit;
        maxPositional = 1;
        break;
    }

    const QString tryHelp = QStringLiteral("; try zelvan-cli %1 --help").arg(name);
    if (!parser.parse(QStringList{program} + rest))
        return usageError(name + QStringLiteral(": ") + parserError(parser) + tryHelp);
    if (parser.isSet(help))
        return showText(subcommandHelp(parser, program, name));
    const QString valueProblem = optionValueProblem(parser, withValues);
    if (!valueProblem.isEmpty())
        return usageError(name + QStringLiteral(": ") + valueProblem + tryHelp);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        return usageError(QStringLiteral("%1: unexpected argument \"%2\"%3").arg(name, positional.at(maxPositional), tryHelp));
    // "" would otherwise fall through to standard input or output.
    if (entry.command != Subcommand::BitTiming && positional.contains(QString()))
        return usageError(QStringLiteral("%1: a file name is empty; give a path, or - for standard %2%3")
                              .arg(name, entry.command == Subcommand::Read ? QStringLiteral("output")
                                                                           : QStringLiteral("input"),
                                   tryHelp));
    if (entry.command == Subcommand::Write && positional.isEmpty())
        return usageError(name + QStringLiteral(": the configuration file to write is missing") + tryHelp);
    if (entry.command == Subcommand::Diff && positional.size() < minPositional)
        return usageError(name + QStringLiteral(": the configuration file to compare with is missing") + tryHelp);
    Invocation invocation;
    invocation.command = entry.command;
    if (entry.command == Subcommand::BitTiming) {
        invocation.bitTiming = {positional.value(0), parser.value(bitRate), parser.value(samplePoint),
                                parser.value(sjw), parser.value(limit)};
        ParsedCommandLine parsed;
        parsed.outcome = ParsedCommandLine::Run;
        parsed.invocation = invocation;
        return parsed;
    }
    invocation.ports = ports == PortUse::None ? QStringList() : parser.values(port);
    if (entry.command == Subcommand::Diff) {
        if (positional.size() == 2 && !invocation.ports.isEmpty())
            return usageError(name + QStringLiteral(": compares one file with devices (--port) or with a second file, "
                                                    "not both") + tryHelp);
        if (positional.size() == 1 && invocation.ports.isEmpty())
            return usageError(name + QStringLiteral(": --port or a second file to compare with is missing") + tryHelp);
    }
    if (entry.command == Subcommand::Show) {
        if (!positional.isEmpty() && !invocation.ports.isEmpty())
            return usageError(name + QStringLiteral(": shows a file or a device (--port), not both") + tryHelp);
        if (positional.isEmpty() && invocation.ports.isEmpty())
            return usageError(name + QStringLiteral(": give a configuration file or --port") + tryHelp);
    }
    if (ports == PortUse::One || ports == PortUse::Several) {
        if (invocation.ports.isEmpty())
            return usageError(name + QStringLiteral(": --port is missing") + tryHelp);
    }
    if (invocation.ports.size() > 1 && !servesSeveral)
        return usageError(name + QStringLiteral(": --port is given %1 times; only write, info and diff serve several "
                                                "devices").arg(invocation.ports.size()) + tryHelp);
    if (invocation.ports.removeDuplicates() > 0)
        return usageError(name + QStringLiteral(": a port is given twice") + tryHelp);
    // Two names of one device (a link and its target) would have the tool lock
    // itself out of the port, and the device served twice at once.
    QHash<QString, QString> portOfDevice;
    for (const QString &given : std::as_const(invocation.ports)) {
        const QString device = resolveDevicePath(given);
        const auto earlier = portOfDevice.constFind(device);
        if (earlier != portOfDevice.cend())
            return usageError(QStringLiteral("%1: --port %2 and --port %3 name the same device, %4")
                                  .arg(name, *earlier, given, device)
                              + tryHelp);
        portOfDevice.insert(device, given);
    }
    invocation.port = invocation.ports.value(0);
    invocation.json = takesJson(entry.command) && parser.isSet(json);
    invocation.file = positional.value(0);
    invocation.otherFile = positional.value(1);
    invocation.confirmed = entry.command == Subcommand::Reset && parser.isSet(yes);
    if (entry.command == Subcommand::Status) {
        if (parser.isSet(watch)) {
            bool ok = false;
            const double seconds = parser.value(watch).toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > MaxWatchSeconds)
                return usageError(name + QStringLiteral(": ") + refusedValue(QStringLiteral("watch"), parser.value(watch)) + tryHelp);
            invocation.watchMs = qMax(1, qRound(seconds * 1000));
        }
        if (parser.isSet(count)) {
            bool ok = false;
            invocation.count = parser.value(count).toInt(&ok);
            if (!ok || invocation.count < 1)
                return usageError(name + QStringLiteral(": ") + refusedValue(QStringLiteral("count"), parser.value(count)) + tryHelp);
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
    const QCommandLineOption help = helpOption();
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOptions({help, version});
    // Options of the commands that may come before the command word; they are handed on to it.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The device's serial port, for the command that follows."),
                                  QStringLiteral("port"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output, for info, status, ports, write and diff."));
    parser.addOptions({port, json});
    QStringList commandNames;
    for (const SubcommandEntry &entry : Subcommands)
        commandNames << QLatin1String(entry.name);
    commandNames << QLatin1String(HelpWord);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands below."),
                                 QStringLiteral("command [command options]"));
    // Everything after the command word belongs to the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments))
        return usageError(parserError(parser) + QStringLiteral("; try zelvan-cli --help"));

    const QStringList words = parser.positionalArguments();
    const QString toolHelp = parser.helpText() + QLatin1Char('\n') + toolHelpEpilogue();
    if (parser.isSet(help))
        return showText(toolHelp);
    if (parser.isSet(version))
        return showText(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion()));
    if (words.isEmpty())
        return usageError(QStringLiteral("no command given; try zelvan-cli --help"));

    // "help COMMAND" is "COMMAND --help".
    const bool helpWord = words.first() == QLatin1String(HelpWord);
    if (helpWord && words.size() == 1)
        return showText(toolHelp);
    if (helpWord && words.size() > 2)
        return usageError(QStringLiteral("help takes one command; try zelvan-cli help"));
    const QString command = helpWord ? words.at(1) : words.first();
    if (helpWord && command == QLatin1String(HelpWord))
        return showText(toolHelp);
    QStringList handedOn;
    for (const QString &value : parser.values(port))
        handedOn << QStringLiteral("--port") << value;
    if (parser.isSet(json))
        handedOn << QStringLiteral("--json");
    const QStringList commandWords = handedOn + (helpWord ? QStringList{QStringLiteral("--help")} : words.mid(1));

    for (const SubcommandEntry &entry : Subcommands) {
        if (command == QLatin1String(entry.name))
            return parseSubcommand(entry, program, commandWords);
    }
    commandNames.removeLast();
    return usageError(QStringLiteral("unknown command \"%1\"; the commands are %2 and %3; try zelvan-cli --help")
                          .arg(command, commandNames.mid(0, commandNames.size() - 1).join(QStringLiteral(", ")),
                               commandNames.last()));
}
