#include "console.h"

#include <cstdio>
#include <unistd.h>

void printError(const QString &message)
{
    std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(message));
}

void printWarning(const QString &message)
{
    std::fprintf(stderr, "zelvan-cli: warning: %s\n", qPrintable(message));
}

bool writeStandardOutput(const QByteArray &bytes)
{
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
    return std::fflush(stdout) == 0 && written;
}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}
