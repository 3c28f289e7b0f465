// SPDX-License-Identifier: Apache-2.0
#include "parallel_run.h"

#include "console.h"
#include "device_report.h"
#include "exit_codes.h"
#include "json_output.h"
#include "printable_text.h"

#include <QThread>

#include <future>
#include <memory>
#include <vector>

namespace {
// Higher is worse.
int severity(int exitCode)
{
    switch (exitCode) {
    case ExitOk: return 0;
    case ExitRolledBack: return 1;
    case ExitVerifyMismatch: return 2;
    default: return 3;
    }
}
}

QString resultWord(int exitCode, const SummaryStyle &style)
{
    switch (exitCode) {
    case ExitOk: return style.okWord;
    case ExitVerifyMismatch: return style.mismatchWord;
    case ExitRolledBack: return QStringLiteral("rolled-back");
    default: return QStringLiteral("failed");
    }
}

QString failedStep(const DeviceRun &run, const SummaryStyle &style)
{
    if (run.exitCode == ExitOk)
        return {};
    if (!run.report.identity)
        return QLatin1String(ConnectSlug);
    if (run.exitCode == ExitVerifyMismatch)
        return style.mismatchStep;
    if (!run.report.phase.isEmpty())
        return run.report.phase;
    return run.report.lastStep ? stepSlug(*run.report.lastStep) : QString();
}

int worseExitCode(int a, int b)
{
    return severity(b) > severity(a) ? b : a;
}

namespace {
QJsonObject summaryObject(const DeviceRun &run, const SummaryStyle &style)
{
    const std::optional<SysInfoRecord> &identity = run.report.identity;
    QJsonObject object;
    if (style.wholeIdentity && identity) {
        object = identityJson(run.report.port, *identity);
    } else {
        object.insert(QStringLiteral("port"), run.report.port);
        if (!style.wholeIdentity)
            object.insert(QStringLiteral("serial_no"), identity ? QJsonValue(identity->serialNoText()) : QJsonValue());
    }
    const QString step = failedStep(run, style);
    object.insert(QStringLiteral("result"), resultWord(run.exitCode, style));
    object.insert(QStringLiteral("failed_step"), step.isEmpty() ? QJsonValue() : QJsonValue(step));
    for (auto it = run.report.details.begin(); it != run.report.details.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QByteArray summaryLine(const DeviceRun &run, const SummaryStyle &style)
{
    if (style.format == SummaryFormat::Json)
        return jsonLine(summaryObject(run, style));
    const QString step = failedStep(run, style);
    const QString serial = run.report.identity ? run.report.identity->serialNoText() : QStringLiteral("-");
    QStringList fields{printableText(run.report.port), printableText(serial), resultWord(run.exitCode, style),
                       step.isEmpty() ? QStringLiteral("-") : step};
    if (!style.textDetail.isEmpty()) {
        const QString detail = run.report.details.value(style.textDetail).toString();
        fields << (detail.isEmpty() ? QStringLiteral("-") : printableText(detail));
    }
    return fields.join('\t').toUtf8() + '\n' + run.report.standardOutput;
}
}

int serveEachPort(const QStringList &ports, const ServeDevice &serve, const SummaryStyle &style)
{
    // QThreads, because the serial port's notifiers need one. Each run comes
    // back through a future, which also orders the thread's writes before the
    // reads here in a way the thread sanitizer sees.
    std::vector<std::future<DeviceRun>> futures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (const QString &port : ports) {
        auto promise = std::make_shared<std::promise<DeviceRun>>();
        futures.push_back(promise->get_future());
        threads.emplace_back(QThread::create([&serve, port, promise] {
            DeviceRun run;
            run.report.port = port;
            run.exitCode = serve(port, run.report);
            promise->set_value(std::move(run));
        }));
        threads.back()->start();
    }
    std::vector<DeviceRun> runs;
    for (auto &future : futures)
        runs.push_back(future.get());
    for (const auto &thread : threads)
        thread->wait();

    int worst = ExitOk;
    QByteArray summary;
    for (const DeviceRun &run : runs) {
        for (const QString &message : run.report.messages)
            printError(run.report.port + QStringLiteral(": ") + message);
        summary += summaryLine(run, style);
        worst = worseExitCode(worst, run.exitCode);
    }
    // Without its summary a run tells nothing of what the devices hold: a
    // summary that cannot be written is the worst outcome.
    if (!writeStandardOutput(summary, AfterStop::Finish))
        return ExitFileError;
    return worst;
}
