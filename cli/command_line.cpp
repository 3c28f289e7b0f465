#include "command_line.h"
#include "exit_codes.h"
#include "help_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
     "summary line (see zelvan-cli --help).",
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
    "serial port. The commands that talk to a device take --port PORT;\n"
    "zelvan-cli help COMMAND tells a command's options.\n"
    "\n"
    "--port and --json may also come before the command: zelvan-cli -p ttyUSB0 info.\n"
    "\n"
    "Several devices: write and info take --port several times and serve all the\n"
    "devices at once. Each device's messages go to standard error as\n"
    "\"zelvan-cli: PORT: message\"; then each gets one line on standard output, in the\n"
    "order of the ports, with four fields separated by tabs:\n"
    "  PORT  SERIAL  RESULT  STEP\n"
    "SERIAL is the serial number, \"-\" if the device did not identify itself; RESULT\n"
    "is ok, mismatch (it holds something other than what was written) or failed;\n"
    "STEP is \"-\" or where it stopped: connect, write-block-N, write-record,\n"
    "read-block-N, read-record or verify. The exit code is the worst of the\n"
    "devices': 1 if any failed, else 4 if any mismatched, else 0.";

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

ParsedCommandLine parseSubcommand(const SubcommandEntry &entry, const QString &program, const QStringList &rest)
{
    const QString name = QLatin1String(entry.name);
    QCommandLineParser parser;
    parser.setApplicationDescription(wrapHelpText(QLatin1String(entry.description)));
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    const bool needsPort = entry.command != Subcommand::Ports && entry.command != Subcommand::BitTiming;
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The device's serial port: a name such as ttyUSB0, or a path such as "
                                                 "/dev/ttyUSB0."),
                                  QStringLiteral("port"));
    const bool servesSeveral = entry.command == Subcommand::Write || entry.command == Subcommand::Info;
    if (needsPort)
        parser.addOption(servesSeveral ? QCommandLineOption(port.names(),
                                                            port.description() + QStringLiteral(" Give it several times "
                                                                                                "to serve several devices at once."),
                                                            port.valueName())
                                       : port);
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
    case Subcommand::Status: parser.addOptions({watch, count, json}); break;
    case Subcommand::Info: parser.addOption(json); break;
    case Subcommand::Ports: parser.addOption(json); break;
    case Subcommand::BitTiming:
        parser.addPositionalArgument(QStringLiteral("word"), QStringLiteral("The bit-timing word to decode, in hex."),
                                     QStringLiteral("[word]"));
        parser.addOptions({bitRate, samplePoint, sjw, limit});
        maxPositional = 1;
        break;
    }

    const QString tryHelp = QStringLiteral("; try zelvan-cli %1 --help").arg(name);
    if (!parser.parse(QStringList{program} + rest))
        return usageError(name + QStringLiteral(": ") + parserError(parser) + tryHelp);
    if (parser.isSet(help))
        return showText(subcommandHelp(parser, program, name));

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        return usageError(QStringLiteral("%1: unexpected argument \"%2\"%3").arg(name, positional.at(maxPositional), tryHelp));
    if (entry.command == Subcommand::Write && positional.isEmpty())
        return usageError(name + QStringLiteral(": the configuration file to write is missing") + tryHelp);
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
    if (needsPort) {
        invocation.ports = parser.values(port);
        if (invocation.ports.isEmpty() || invocation.ports.contains(QString()))
            return usageError(name + QStringLiteral(": --port is missing") + tryHelp);
        if (invocation.ports.size() > 1 && !servesSeveral)
            return usageError(name + QStringLiteral(": --port is given %1 times; only write and info serve several "
                                                    "devices").arg(invocation.ports.size()) + tryHelp);
        if (invocation.ports.removeDuplicates() > 0)
            return usageError(name + QStringLiteral(": a port is given twice") + tryHelp);
        invocation.port = invocation.ports.first();
    }
    invocation.json = (entry.command == Subcommand::Info || entry.command == Subcommand::Status
                       || entry.command == Subcommand::Ports)
        && parser.isSet(json);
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
    const QCommandLineOption help = helpOption();
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOptions({help, version});
    // Options of the commands that may come before the command word; they are handed on to it.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The device's serial port, for the command that follows."),
                                  QStringLiteral("port"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output, for info, status and ports."));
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
