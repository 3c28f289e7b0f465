#include "console.h"

#include "device_report.h"

#include <cstdio>
#include <unistd.h>

void printError(const QString &message)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->messages << message;
        return;
    }
    std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(message));
}

void printWarning(const QString &message)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->messages << QStringLiteral("warning: ") + message;
        return;
    }
    std::fprintf(stderr, "zelvan-cli: warning: %s\n", qPrintable(message));
}

bool writeStandardOutput(const QByteArray &bytes)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->output += bytes;
        return true;
    }
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
    return std::fflush(stdout) == 0 && written;
}

bool standardErrorIsTerminal()
{
    if (currentDeviceReport())
        return false;
    return isatty(STDERR_FILENO) == 1;
}
