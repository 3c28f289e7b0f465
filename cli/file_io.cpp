#include "file_io.h"

#include "console.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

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
    QFile file;
    bool opened = false;
    if (isStandardStream(path)) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        printError(QStringLiteral("cannot read %1: %2").arg(fileDisplayName(path, true), file.errorString()));
        return InputResult::CannotRead;
    }
    *bytes = file.read(MaxConfigFileBytes + 1);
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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
