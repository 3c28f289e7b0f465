// SPDX-License-Identifier: Apache-2.0
#include "printable_text.h"

namespace {
bool needsEscape(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:     // only ever unpaired here; pairs are skipped below
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString escape(QChar c)
{
    switch (c.unicode()) {
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    default: return QString::asprintf("\\u%04X", unsigned(c.unicode()));
    }
}

QString escaped(const QString &text, bool jsonQuoting)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (needsEscape(c)) {
            out += escape(c);
        } else if (jsonQuoting && (c == QLatin1Char('\\') || c == QLatin1Char('"'))) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}
}

QString printableText(const QString &text)
{
    return escaped(text, false);
}

QString quotedText(const QString &text)
{
    return QLatin1Char('"') + escaped(text, true) + QLatin1Char('"');
}

QString quotedBytes(const QByteArray &bytes, int limit)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < bytes.size() && i < limit; ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b == '\r')
            out += QStringLiteral("\\r");
        else if (b == '\n')
            out += QStringLiteral("\\n");
        else if (b == '"' || b == '\\')
            out += QStringLiteral("\\") + QLatin1Char(char(b));
        else if (b >= 0x20 && b < 0x7F)
            out += QLatin1Char(char(b));
        else
            out += QString::asprintf("\\x%02X", b);
    }
    out += QLatin1Char('"');
    if (bytes.size() > limit)
        out += QStringLiteral("...");
    return out;
}
