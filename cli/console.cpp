#include "console.h"

#include "device_report.h"
#include "printable_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool writeStandardOutput(const QByteArray &bytes)
{
    if (DeviceReport *report = currentDeviceReport()) {
        report->output += bytes;
        return true;
    }
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
    if (std::fflush(stdout) == 0 && written)
        return true;
    const int error = errno;
    printError(QStringLiteral("cannot write to standard output: %1")
                   .arg(error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("write failed")));
    return false;
}

bool standardErrorIsTerminal()
{
    if (currentDeviceReport())
        return false;
    return isatty(STDERR_FILENO) == 1;
}
