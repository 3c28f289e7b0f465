// SPDX-License-Identifier: Apache-2.0
#include "use_step.h"

QString UseStep::text() const
{
    return (QStringList{name} + args).join(QLatin1Char(' '));
}

QString UseStep::typed(int i) const
{
    const QString word = arg(i);
    if (word.size() >= 2 && word.startsWith(QLatin1Char('\'')) && word.endsWith(QLatin1Char('\'')))
        return word.mid(1, word.size() - 2);
    return word;
}

UseStep UseStep::parse(const QString &text)
{
    UseStep step;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return step;
    step.name = words.first();
    step.args = words.mid(1);
    return step;
}

QString stepsText(const UseSteps &steps)
{
    QStringList texts;
    for (const UseStep &step : steps)
        texts << step.text();
    return texts.join(QStringLiteral("; "));
}

UseSteps parseSteps(const QString &text)
{
    UseSteps steps;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const UseStep step = UseStep::parse(part.trimmed());
        if (!step.name.isEmpty())
            steps << step;
    }
    return steps;
}
