#pragma once

#include <QByteArray>
#include <QString>

// Messages for the person at the terminal go to standard error, prefixed with
// the tool's name; what a script reads goes to standard output and nowhere else.
void printError(const QString &message);
void printWarning(const QString &message);
bool writeStandardOutput(const QByteArray &bytes);
bool standardErrorIsTerminal();
