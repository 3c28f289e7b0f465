// SPDX-License-Identifier: Apache-2.0
#include "console.h"

#include "device_report.h"
#include "printable_text.h"
#include "stream_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

void printError(const QString &message)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->messages << message;
        return;
    }
    std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(printableText(message)));
}

void printWarning(const QString &message)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->messages << QStringLiteral("warning: ") + message;
        return;
    }
    std::fprintf(stderr, "zelvan-cli: warning: %s\n", qPrintable(printableText(message)));
}

void printMessage(const QString &message)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->messages << message;
        return;
    }
    std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(printableText(message)));
}

namespace {
std::atomic<bool> readerGone{false};
}

bool writeStandardOutput(const QByteArray &bytes, AfterStop afterStop)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->output += bytes;
        return true;
    }
    const StreamResult result = writeStream(STDOUT_FILENO, bytes, afterStop);
    if (result.outcome == StreamResult::Done)
        return true;
    if (result.outcome == StreamResult::Failed && result.error == EPIPE) {
        readerGone = true;
        return false;
    }
    printError(QStringLiteral("cannot write to standard output: %1").arg(streamFailureText(result)));
    return false;
}

bool standardOutputReaderGone()
{
    return readerGone;
}

bool standardErrorIsTerminal()
{
    if (currentDeviceReport())
        return false;
    return isatty(STDERR_FILENO) == 1;
}
