#pragma once

#include <QByteArray>
#include <QString>

// Messages for the person at the terminal go to standard error, prefixed with
// the tool's name; what a script reads goes to standard output and nowhere else.
// On a thread serving one of several devices both go into that device's report
// (device_report.h).
void printError(const QString &message);
void printWarning(const QString &message);
bool writeStandardOutput(const QByteArray &bytes);
bool standardErrorIsTerminal();
