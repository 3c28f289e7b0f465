#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Serving several devices at once.
//
// Each port gets its own thread, which runs `serve` (opening the port, the
// device session and every exchange happen on that thread) with the console
// turned into the device's report (device_report.h). When all have finished,
// each device's messages go to standard error as "zelvan-cli: PORT: message",
// and its summary line to standard output, in the order of `ports`:
//
//   Text:  PORT <tab> SERIAL <tab> RESULT <tab> STEP
//   JSON:  {"port", "result", "failed_step", and once the device has identified
//          itself "product_type", "model", "firmware", "component_id", "serial_no"}
//
// SERIAL is "-" until the device has identified itself. RESULT is "ok",
// "mismatch" (the device holds something other than what was written) or
// "failed". STEP is "-" on success, else where it stopped: "connect" (the port
// did not open or the device did not identify itself), "write-block-N",
// "write-record", "read-block-N", "read-record", "pause" or "verify".
//
// Returns the worst of the devices' exit codes: a failure (1) over a mismatch
// (4) over success (0).
enum class SummaryFormat { Text, Json };
int serveEachPort(const QStringList &ports, const std::function<int(const QString &port)> &serve, SummaryFormat format);
