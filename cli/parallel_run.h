// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_report.h"
#include "exit_codes.h"
#include "step_names.h"

#include <QString>
#include <QStringList>

#include <functional>

// Serving several devices at once.
//
// Each port gets its own thread, which runs `serve` (opening the port, the
// device session and every exchange happen on that thread) with the device's
// report (device_report.h) as its output. When all have finished,
// each device's messages go to standard error as "zelvan-cli: PORT: message",
// and its summary line to standard output, in the order of `ports`, followed
// by whatever the run wrote for standard output:
//
//   Text:  PORT <tab> SERIAL <tab> RESULT <tab> STEP
//   JSON:  {"port", "result", "failed_step", "serial_no" (null until the device
//          has identified itself), the fields the run noted in its report's
//          details}; with `wholeIdentity` instead of serial_no, once the device
//          has identified itself, "product_type", "model", "firmware",
//          "component_id", "serial_no"
//
// SERIAL is "-" until the device has identified itself. RESULT is the
// style's word for success ("ok", "kept" after a trial) or a mismatch
// ("mismatch": the device holds something other than what was written),
// "rolled-back" or "failed". STEP is "-" on success, else where it stopped:
// "connect" (the port did not open or the device did not identify itself), a
// transfer step's or a phase's slug (step_names.h), or the style's step for a
// mismatch ("verify"). A style with a `textDetail` adds that detail of the
// run's report as a fifth field, "-" when the run noted none.
//
// Returns the worst of the devices' exit codes: a failure (1) over a mismatch
// (4) over a trial rolled back (7) over success (0); a file error (6) when the
// summary could not be written. After a stop signal the summary still goes
// out, each device with the step where it stopped, to a reader that takes it
// within a second.
enum class SummaryFormat { Text, Json };

struct SummaryStyle
{
    SummaryFormat format = SummaryFormat::Text;
    QString okWord = QStringLiteral("ok");
    QString mismatchWord = QStringLiteral("mismatch");
    QString mismatchStep = QLatin1String(VerifySlug);   // empty: no step
    bool wholeIdentity = false;
    QString textDetail;   // a detail printed as a fifth field of a text line; empty: none
};

// The style of a summary as text, or as JSON lines.
inline SummaryStyle summaryStyle(bool json)
{
    SummaryStyle style;
    style.format = json ? SummaryFormat::Json : SummaryFormat::Text;
    return style;
}

using ServeDevice = std::function<int(const QString &port, DeviceOutput &out)>;
int serveEachPort(const QStringList &ports, const ServeDevice &serve, const SummaryStyle &style);

// One device's run: what it reported, and its exit code.
struct DeviceRun
{
    DeviceReport report;
    int exitCode = ExitDeviceFailure;
};
// What a summary line says of a run: its RESULT word, and its STEP (empty
// for none).
QString resultWord(int exitCode, const SummaryStyle &style);
QString failedStep(const DeviceRun &run, const SummaryStyle &style);
// The worse of two runs' exit codes: a failure over a mismatch over success.
int worseExitCode(int a, int b);
