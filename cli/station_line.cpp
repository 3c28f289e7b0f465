// SPDX-License-Identifier: Apache-2.0
#include "station_line.h"

#include "json_output.h"
#include "printable_text.h"

#include <QJsonArray>

namespace {
QString field(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : printableText(text);
}

QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}
}

QByteArray StationLine::text() const
{
    return QStringList{isoTimestamp(time), field(port), field(serial), field(fingerprint), result, field(step),
                       seenBefore ? QStringLiteral("seen-before") : QStringLiteral("-")}
               .join('\t')
               .toUtf8()
           + '\n';
}

QByteArray StationLine::json() const
{
    return jsonLine({{"time", isoTimestamp(time)},
                     {"file", file},
                     {"port", port},
                     {"serial_no", orNull(serial)},
                     {FingerprintKey, orNull(fingerprint)},
                     {FingerprintSha256Key, orNull(fingerprintSha256)},
                     {"result", result},
                     {"failed_step", orNull(step)},
                     {"seen_before", seenBefore},
                     {"messages", QJsonArray::fromStringList(messages)}});
}

StationLine stationLine(const FinishedRun &finished, const QString &file, const SummaryStyle &style, bool seenBefore)
{
    const DeviceRun &run = finished.run;
    StationLine line;
    line.time = finished.finished.toLocalTime();
    line.file = file;
    line.port = run.report.port;
    if (run.report.identity)
        line.serial = run.report.identity->serialNoText();
    line.fingerprint = run.report.details.value(QLatin1String(FingerprintKey)).toString();
    line.fingerprintSha256 = run.report.details.value(QLatin1String(FingerprintSha256Key)).toString();
    line.result = resultWord(run.exitCode, style);
    line.step = failedStep(run, style);
    line.seenBefore = seenBefore;
    line.messages = run.report.messages;
    return line;
}
