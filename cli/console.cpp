// SPDX-License-Identifier: Apache-2.0
#include "console.h"

#include "printable_text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
std::atomic<bool> readerGone{false};
}

void printError(const QString &message)
{
    std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(printableText(message)));
}

void printWarning(const QString &message)
{
    std::fprintf(stderr, "zelvan-cli: warning: %s\n", qPrintable(printableText(message)));
}

void printMessage(const QString &message)
{
    printError(message);
}

bool writeStandardOutput(const QByteArray &bytes, AfterStop afterStop)
{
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
    return isatty(STDERR_FILENO) == 1;
}
