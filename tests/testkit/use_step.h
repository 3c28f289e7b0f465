// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One thing a user does in the window, or one change of the device's
// behaviour, in a text form that reads back: "cell 1 0 2 '7FF'".
// Arguments are words; a quoted argument may be empty.
struct UseStep
{
    QString name;
    QStringList args;

    QString arg(int i) const { return args.value(i); }
    int number(int i) const { return args.value(i).toInt(); }
    // A quoted argument without its quotes.
    QString typed(int i) const;
    QString text() const;
    bool operator==(const UseStep &other) const { return name == other.name && args == other.args; }

    // Typed text goes in quotes so that an empty text survives the round trip.
    static QString quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
    static UseStep parse(const QString &text);
};
using UseSteps = QList<UseStep>;

// Steps as one line, "; " between them, and back.
QString stepsText(const UseSteps &steps);
UseSteps parseSteps(const QString &text);
