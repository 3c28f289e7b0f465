#include "parallel_run.h"

#include "console.h"
#include "device_report.h"
#include "exit_codes.h"
#include "json_output.h"

#include <QThread>
#include <QVector>

#include <memory>
#include <vector>

namespace {
struct DeviceRun
{
    DeviceReport report;
    int exitCode = ExitDeviceFailure;
};

// Higher is worse.
int severity(int exitCode)
{
    switch (exitCode) {
    case ExitOk: return 0;
    case ExitVerifyMismatch: return 1;
    default: return 2;
    }
}

QString resultWord(int exitCode)
{
    switch (exitCode) {
    case ExitOk: return QStringLiteral("ok");
    case ExitVerifyMismatch: return QStringLiteral("mismatch");
    default: return QStringLiteral("failed");
    }
}

QString failedStep(const DeviceRun &run)
{
    if (run.exitCode == ExitOk)
        return {};
    if (!run.report.identity)
        return QStringLiteral("connect");
    if (run.exitCode == ExitVerifyMismatch)
        return QStringLiteral("verify");
    if (!run.report.lastStep)
        return {};
    const TransferStep &step = *run.report.lastStep;
    switch (step.kind) {
    case TransferStep::ReadConfig: return QStringLiteral("read-record");
    case TransferStep::ReadBlock: return QStringLiteral("read-block-%1").arg(step.block);
    case TransferStep::WriteBlock: return QStringLiteral("write-block-%1").arg(step.block);
    case TransferStep::WriteConfig: return QStringLiteral("write-record");
    case TransferStep::Pause: return QStringLiteral("pause");
    }
    return {};
}

QByteArray summaryLine(const DeviceRun &run, SummaryFormat format)
{
    const QString step = failedStep(run);
    if (format == SummaryFormat::Json) {
        QJsonObject object = run.report.identity ? identityJson(run.report.port, *run.report.identity)
                                                 : QJsonObject{{"port", run.report.port}};
        object.insert(QStringLiteral("result"), resultWord(run.exitCode));
        object.insert(QStringLiteral("failed_step"), step.isEmpty() ? QJsonValue() : QJsonValue(step));
        return jsonLine(object);
    }
    const QString serial = run.report.identity ? run.report.identity->serialNoText() : QStringLiteral("-");
    return QStringList{run.report.port, serial, resultWord(run.exitCode), step.isEmpty() ? QStringLiteral("-") : step}
               .join('\t').toUtf8()
           + '\n';
}
}

int serveEachPort(const QStringList &ports, const std::function<int(const QString &port)> &serve, SummaryFormat format)
{
    QVector<DeviceRun> runs(ports.size());
    {
        // QThreads, because the serial port's notifiers need one.
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < ports.size(); ++i) {
            runs[i].report.port = ports[i];
            threads.emplace_back(QThread::create([&serve, run = &runs[i]] {
                const DeviceReportScope scope(&run->report);
                run->exitCode = serve(run->report.port);
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
    }

    int worst = ExitOk;
    QByteArray summary;
    for (const DeviceRun &run : runs) {
        for (const QString &message : run.report.messages)
            printError(run.report.port + QStringLiteral(": ") + message);
        summary += summaryLine(run, format);
        if (severity(run.exitCode) > severity(worst))
            worst = run.exitCode;
    }
    if (!writeStandardOutput(summary) && worst == ExitOk)
        return ExitFileError;
    return worst;
}
