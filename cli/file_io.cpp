// SPDX-License-Identifier: Apache-2.0
#include "file_io.h"

#include "console.h"
#include "stop_signals.h"
#include "stream_io.h"
#include "transfer_text.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A full filter memory, indented as this tool writes it, takes about 100 KiB.
constexpr qint64 MaxConfigFileBytes = 1024 * 1024;

bool isStandardStream(const QString &path) { return path.isEmpty() || path == QLatin1String("-"); }
}

QString fileDisplayName(const QString &path, bool input)
{
    if (isStandardStream(path))
        return input ? QStringLiteral("standard input") : QStringLiteral("standard output");
    return path;
}

InputResult readInputFile(const QString &path, QByteArray *bytes)
{
    const bool standardInput = isStandardStream(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer, and no stop
    // signal would end that wait.
    const int descriptor = standardInput
                               ? STDIN_FILENO
                               : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const StreamResult result = descriptor < 0 ? StreamResult{StreamResult::Failed, errno}
                                               : readStream(descriptor, MaxConfigFileBytes, bytes);
    if (descriptor >= 0 && !standardInput)
        ::close(descriptor);
    if (result.outcome != StreamResult::Done) {
        printError(QStringLiteral("cannot read %1: %2").arg(fileDisplayName(path, true), streamFailureText(result)));
        return InputResult::CannotRead;
    }
    if (bytes->size() > MaxConfigFileBytes) {
        printError(QStringLiteral("%1: invalid configuration file: larger than %2 bytes")
                       .arg(fileDisplayName(path, true))
                       .arg(MaxConfigFileBytes));
        return InputResult::TooLarge;
    }
    return InputResult::Read;
}

bool writeOutputFile(const QString &path, const QByteArray &bytes)
{
    if (isStandardStream(path))
        return writeStandardOutput(bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A stop signal wins over a finished write: the file is left as it was.
    if (StopSignals::requested()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, interruptionText()));
        return false;
    }
    if (!file.commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
