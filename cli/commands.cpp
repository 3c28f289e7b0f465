// SPDX-License-Identifier: Apache-2.0
#include "commands.h"

#include "config_compare.h"
#include "config_file.h"
#include "console.h"
#include "device_report.h"
#include "device_session.h"
#include "difference_text.h"
#include "exit_codes.h"
#include "file_io.h"
#include "filter_document.h"
#include "json_output.h"
#include "parallel_run.h"
#include "port_messages.h"
#include "ports_command.h"
#include "product_model.h"
#include "readable_config.h"
#include "progress_line.h"
#include "status_table.h"
#include "stop_signals.h"
#include "sysinfo_json.h"
#include "transfer_text.h"
#include "verify.h"

#include <QDateTime>

#include <unistd.h>

namespace {
const char PartialWarning[] =
    "the device may now hold a partial configuration; write the file again or reset the device";

// Opens the port and asks the device who it is; says what went wrong when it cannot.
bool identify(DeviceSession &session, const QString &port)
{
    // A script acts on what this tool reports, so no reply is stretched to fit.
    session.strictReplies = true;
    if (!session.openLink(port)) {
        printError(openFailureMessage(session.link()->openFailure(), port));
        return false;
    }
    if (!session.exchange(CmdGetSysInfo)) {
        if (session.lastFailure() == DeviceSession::Failure::Interrupted) {
            printError(QStringLiteral("%1 while asking the device on %2 who it is")
                           .arg(failureReason(session), port));
            return false;
        }
        printError(QStringLiteral("the device on %1 did not identify itself (%2)")
                       .arg(port, failureReason(session)));
        return false;
    }
    noteIdentity(session.identity());
    return true;
}

// The document follows the filter image as the window's does: rebuilt each
// time a read of the whole image completes.
void followFilterImage(DeviceSession &session, FilterDocument &filters)
{
    QObject::connect(&session, &DeviceSession::filterImageComplete, &session,
                     [&session, &filters] { filters.rebuild(session.filterImage(), session.configuration()); });
}

using Transfer = std::function<TransferResult(const DeviceSession::Progress &)>;

// Runs a transfer with its progress on the terminal.
TransferResult withProgress(const Transfer &transfer)
{
    ProgressLine line(standardErrorIsTerminal());
    return transfer([&line](const TransferStep &step) {
        noteTransferStep(step);
        line.show(stepProgressText(step));
    });
}

// A failed write may have left some blocks in the device; a failed read after
// a complete write leaves the configuration unchecked.
void reportFailedWrite(const DeviceSession &session, const TransferResult &result)
{
    const QString step = stepFailureText(result.failedStep, session);
    if (result.failedStep.isWrite()) {
        printError(QStringLiteral("write failed: ") + step);
        printError(QLatin1String(PartialWarning));
    } else {
        printError(QStringLiteral("the configuration was written, but reading it back failed: ") + step);
    }
}

// The end of a write and its read-back: says what failed, else compares what
// the device holds now with what was written.
int checkWrittenConfiguration(const DeviceSession &session, const TransferResult &result, const CanConfig &written,
                              const FilterImage &writtenImage)
{
    if (!result.ok) {
        reportFailedWrite(session, result);
        return ExitDeviceFailure;
    }
    const QString difference = configurationDifference(written, writtenImage, session.configuration(), session.filterImage());
    if (!difference.isEmpty()) {
        printError(QStringLiteral("verification failed: ") + difference);
        return ExitVerifyMismatch;
    }
    return ExitOk;
}

// The opposite of every byte of `record`.
template<typename Record>
Record complemented(Record record)
{
    for (uchar &b : record.bytes)
        b = uchar(~b);
    return record;
}

void warnOnOtherModel(const DecodedConfigFile &file, const SysInfoRecord &device)
{
    if (!file.productType || *file.productType == device.product_type())
        return;
    printWarning(QStringLiteral("the file was read from a %1 device (product type %2); this device is %3 (product type %4)")
                     .arg(productModelName(*file.productType), QString::asprintf("%04x", *file.productType),
                          productModelName(device.product_type()), device.productTypeText()));
}

int showInfo(const QString &port, bool json)
{
    DeviceSession session;
    if (!identify(session, port))
        return ExitDeviceFailure;
    const SysInfoRecord &info = session.identity();
    if (json)
        return writeStandardOutput(jsonLine(identityJson(port, info))) ? ExitOk : ExitFileError;
    const QString text = QStringLiteral("Product type:     %1\n"
                                        "Model:            %2\n"
                                        "Firmware version: %3\n"
                                        "Component ID:     %4\n"
                                        "Serial number:    %5\n")
                             .arg(info.productTypeText(), productModelName(info.product_type()), info.firmwareText(),
                                  info.componentIdText(), info.serialNoText());
    return writeStandardOutput(text.toUtf8()) ? ExitOk : ExitFileError;
}

// The summary of a command served on several ports, as text or JSON lines.
SummaryStyle summaryStyle(const Invocation &invocation)
{
    SummaryStyle style;
    style.format = invocation.json ? SummaryFormat::Json : SummaryFormat::Text;
    return style;
}

int runInfo(const Invocation &invocation)
{
    if (invocation.ports.size() > 1) {
        SummaryStyle style = summaryStyle(invocation);
        style.wholeIdentity = true;
        return serveEachPort(invocation.ports, [](const QString &port) {
            DeviceSession session;
            return identify(session, port) ? ExitOk : ExitDeviceFailure;
        }, style);
    }
    return showInfo(invocation.port, invocation.json);
}

int runRead(const Invocation &invocation)
{
    DeviceSession session;
    FilterDocument filters;
    followFilterImage(session, filters);
    if (!identify(session, invocation.port))
        return ExitDeviceFailure;
    const TransferResult result = withProgress([&](const auto &progress) { return session.upload(progress); });
    if (!result.ok) {
        printError(QStringLiteral("read failed: ") + stepFailureText(result.failedStep, session));
        return ExitDeviceFailure;
    }
    if (!result.filterLayoutFits)
        printWarning(QStringLiteral("the device's filter table layout does not fit the filter memory; the file "
                                    "keeps the layout as it is and no filter tables"));
    const QByteArray text = encodeConfigFile(session.configuration(), filters.lists(), session.identity());
    // Another program may have the port while the output waits for its reader.
    session.closeLink();
    return writeOutputFile(invocation.file, text) ? ExitOk : ExitFileError;
}

// Reads and checks a configuration file ("-": standard input); says why not.
int readConfigFile(const QString &path, DecodedConfigFile *file)
{
    QByteArray text;
    switch (readInputFile(path, &text)) {
    case InputResult::Read: break;
    case InputResult::CannotRead: return ExitFileError;
    case InputResult::TooLarge: return ExitInvalidFile;
    }
    QString error;
    if (!decodeConfigFile(text, file, &error)) {
        printError(QStringLiteral("%1: invalid configuration file: %2").arg(fileDisplayName(path, true), error));
        return ExitInvalidFile;
    }
    return ExitOk;
}

int writeDevice(const QString &port, const DecodedConfigFile &file, const QString &fileName);

int runWrite(const Invocation &invocation)
{
    DecodedConfigFile file;
    if (const int code = readConfigFile(invocation.file, &file); code != ExitOk)
        return code;
    const QString fileName = fileDisplayName(invocation.file, true);
    if (invocation.ports.size() > 1 || invocation.json) {
        return serveEachPort(invocation.ports, [&](const QString &port) { return writeDevice(port, file, fileName); },
                             summaryStyle(invocation));
    }
    return writeDevice(invocation.port, file, fileName);
}

// Writes the file's configuration into the device on `port` and verifies it;
// on a terminal says so at the end.
int writeDevice(const QString &port, const DecodedConfigFile &file, const QString &fileName)
{
    DeviceSession session;
    if (!identify(session, port))
        return ExitDeviceFailure;
    warnOnOtherModel(file, session.identity());

    const CanConfig &written = file.cfg;
    const FilterDocument filters(file.lists);
    // The whole filter memory goes out: the tables at its front, erased words
    // after them, so that every device written from one file holds the same bytes.
    FilterImage writtenImage;
    writtenImage.fill(0xFF);
    filters.pack(writtenImage);
    session.setConfiguration(written);
    session.setFilterImage(writtenImage);

    TransferResult result = withProgress([&](const auto &progress) { return session.download(progress); });
    // The read-back starts from the opposite of every byte written, so that a
    // byte the device did not send cannot pass for one it holds.
    session.setConfiguration(complemented(written));
    session.setFilterImage(complemented(writtenImage));
    if (result.ok)
        result = withProgress([&](const auto &progress) { return session.upload(progress); });
    if (const int code = checkWrittenConfiguration(session, result, written, writtenImage); code != ExitOk)
        return code;
    if (standardErrorIsTerminal())
        printMessage(QStringLiteral("wrote %1 into the device with serial number %2 on %3 and verified it: the "
                                    "configuration record and %4 of %5 filter words")
                         .arg(fileName, session.identity().serialNoText(), port)
                         .arg(file.lists.filter_total)
                         .arg(FilterImage::Words));
    return ExitOk;
}

int runReset(const Invocation &invocation)
{
    if (!invocation.confirmed) {
        printError(QStringLiteral("reset replaces the device's configuration with the factory settings and empties "
                                  "its filter tables; add --yes to do it"));
        return ExitNotConfirmed;
    }
    DeviceSession session;
    FilterDocument filters;
    followFilterImage(session, filters);
    if (!identify(session, invocation.port))
        return ExitDeviceFailure;
    // The reset keeps the record's pass-through bytes, so it starts from what the device holds.
    TransferResult result = withProgress([&](const auto &progress) { return session.upload(progress); });
    if (!result.ok) {
        printError(QStringLiteral("reading the current configuration failed, nothing was changed: ")
                   + stepFailureText(result.failedStep, session));
        return ExitDeviceFailure;
    }
    CanConfig defaults = session.configuration();
    defaults.applyFactoryDefaults();
    // What the reset sends as the filter memory: erased words with the
    // current lists packed at the front, as the window's reset sends it.
    FilterImage image;
    image.fill(0xFF);
    filters.pack(image);

    result = withProgress([&](const auto &progress) { return session.factoryReset(filters.lists(), progress); });
    return checkWrittenConfiguration(session, result, defaults, image);
}

int runStatus(const Invocation &invocation)
{
    DeviceSession session;
    if (!identify(session, invocation.port))
        return ExitDeviceFailure;
    const int channels = channelCount(session.identity().product_type());
    if (channels == 0) {
        printError(QStringLiteral("the device's product type %1 is not one this program knows, so its channels are "
                                  "unknown").arg(session.identity().productTypeText()));
        return ExitDeviceFailure;
    }
    const bool watching = invocation.watchMs > 0;
    for (int reading = 1;; ++reading) {
        if (!session.exchange(CmdGetSystat)) {
            if (session.lastFailure() == DeviceSession::Failure::LinkLost)
                printError(QStringLiteral("the device on %1 went away: the port hung up (unplugged?)").arg(invocation.port));
            else
                printError(QStringLiteral("the status could not be read (%1)").arg(failureReason(session)));
            return ExitDeviceFailure;
        }
        QString text = statusTable(session.status(), channels);
        if (watching)
            text = (reading > 1 ? QStringLiteral("\n") : QString())
                   + QDateTime::currentDateTime().toString(Qt::ISODate) + '\n' + text;
        const QByteArray output = invocation.json
                                      ? jsonLine(statusJson(invocation.port, QDateTime::currentDateTime(), session.status(), channels))
                                      : text.toUtf8();
        if (!writeStandardOutput(output))
            return ExitFileError;
        if (!watching || reading == invocation.count)
            return ExitOk;
        switch (pauseWhileReaderStays(STDOUT_FILENO, invocation.watchMs)) {
        case PauseEnd::Elapsed: break;
        case PauseEnd::Stopped:
            printError(interruptionText());
            return ExitDeviceFailure;
        case PauseEnd::ReaderGone: return ExitReaderGone;
        }
    }
}

// Reads the device's whole configuration; says why not.
bool readConfiguration(DeviceSession &session, ConfigContent *content)
{
    const TransferResult result = withProgress([&](const auto &progress) { return session.upload(progress); });
    if (!result.ok) {
        printError(QStringLiteral("read failed: ") + stepFailureText(result.failedStep, session));
        return false;
    }
    content->cfg = session.configuration();
    content->lists.rebuild(session.filterImage(), session.configuration());
    return true;
}

// Compares the device on `port` with the file, sending only read commands.
int diffDevice(const QString &port, const DecodedConfigFile &file, SummaryFormat format)
{
    DeviceSession session;
    if (!identify(session, port))
        return ExitDeviceFailure;
    warnOnOtherModel(file, session.identity());
    ConfigContent device;
    if (!readConfiguration(session, &device))
        return ExitDeviceFailure;
    session.closeLink();
    const QVector<ConfigDifference> differences = configDifferences({file.cfg, file.lists}, device);
    if (format == SummaryFormat::Json) {
        if (DeviceReport *report = currentDeviceReport())
            report->details.insert(QStringLiteral("differences"), differencesJson(differences));
    } else if (!writeStandardOutput(differenceLines(differences, ComparedSides()))) {
        return ExitFileError;
    }
    return differences.isEmpty() ? ExitOk : ExitVerifyMismatch;
}

int diffFiles(const Invocation &invocation)
{
    DecodedConfigFile first, second;
    if (const int code = readConfigFile(invocation.file, &first); code != ExitOk)
        return code;
    if (const int code = readConfigFile(invocation.otherFile, &second); code != ExitOk)
        return code;
    const QString firstName = fileDisplayName(invocation.file, true);
    const QString secondName = fileDisplayName(invocation.otherFile, true);
    const QVector<ConfigDifference> differences =
        configDifferences({first.cfg, first.lists}, {second.cfg, second.lists});
    const QByteArray output = invocation.json
        ? jsonLine({{"file", firstName}, {"other_file", secondName},
                    {"result", differences.isEmpty() ? QStringLiteral("same") : QStringLiteral("differs")},
                    {"differences", differencesJson(differences)}})
        : differenceLines(differences, ComparedSides::twoFiles(firstName, secondName));
    if (!writeStandardOutput(output))
        return ExitFileError;
    return differences.isEmpty() ? ExitOk : ExitVerifyMismatch;
}

int runDiff(const Invocation &invocation)
{
    if (!invocation.otherFile.isEmpty())
        return diffFiles(invocation);
    DecodedConfigFile file;
    if (const int code = readConfigFile(invocation.file, &file); code != ExitOk)
        return code;
    SummaryStyle style = summaryStyle(invocation);
    style.okWord = QStringLiteral("same");
    style.mismatchWord = QStringLiteral("differs");
    style.mismatchStep.clear();
    return serveEachPort(invocation.ports,
                         [&file, &style](const QString &port) { return diffDevice(port, file, style.format); }, style);
}

int runShow(const Invocation &invocation)
{
    ConfigContent content;
    QJsonObject device;
    if (invocation.port.isEmpty()) {
        DecodedConfigFile file;
        if (const int code = readConfigFile(invocation.file, &file); code != ExitOk)
            return code;
        content = {file.cfg, file.lists};
        device = file.device;
    } else {
        DeviceSession session;
        if (!identify(session, invocation.port) || !readConfiguration(session, &content))
            return ExitDeviceFailure;
        device = sysInfoJson(session.identity());
    }
    return writeStandardOutput(readableConfiguration(content, device).toUtf8()) ? ExitOk : ExitFileError;
}

int runCommand(const Invocation &invocation)
{
    switch (invocation.command) {
    case Subcommand::Info: return runInfo(invocation);
    case Subcommand::Read: return runRead(invocation);
    case Subcommand::Write: return runWrite(invocation);
    case Subcommand::Reset: return runReset(invocation);
    case Subcommand::Status: return runStatus(invocation);
    case Subcommand::Ports: return runPorts(invocation.json);
    case Subcommand::BitTiming: return runBitTiming(invocation.bitTiming);
    case Subcommand::Diff: return runDiff(invocation);
    case Subcommand::Show: return runShow(invocation);
    }
    return ExitUsage;
}
}

// A command that a stop signal cut short, in a device wait or reading or
// writing a file or stream, has said so and where; its port is closed and
// unlocked by the time it returns.
int runSubcommand(const Invocation &invocation)
{
    const int code = runCommand(invocation);
    const bool failed = code == ExitDeviceFailure || code == ExitFileError;
    if (failed && StopSignals::requested())
        return StopSignals::exitCode();
    if (code == ExitFileError && standardOutputReaderGone())
        return ExitReaderGone;
    return code;
}
