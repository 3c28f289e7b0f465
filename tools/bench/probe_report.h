// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

// Peak resident memory of this process in kB (VmHWM), or -1.
inline long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QFile::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// One line on stdout that the benchmark waits for.
inline void reportPeakMemory(const char *event)
{
    std::printf("%s %ld\n", event, peakMemoryKb());
    std::fflush(stdout);
}
