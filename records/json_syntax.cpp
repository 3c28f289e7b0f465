// SPDX-License-Identifier: Apache-2.0
#include "json_syntax.h"

#include "printable_text.h"

#include <QSet>

#include <cctype>

namespace {
// The configuration file nests four levels deep; more is never needed.
constexpr int MaxDepth = 16;
// Nine digits always fit a double exactly.
constexpr int MaxDigits = 9;

class Scanner
{
public:
    explicit Scanner(const QByteArray &text) : m_text(text) {}

    QString run()
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            return QStringLiteral("the file starts with a byte order mark, which JSON does not allow");
        skipSpace();
        if (value(QString(), 0)) {
            skipSpace();
            if (!atEnd())
                syntax("text after the end of the document");
        }
        return m_error;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    bool fail(const QString &path, const QString &what)
    {
        if (m_error.isEmpty())
            m_error = path.isEmpty() ? what : printableText(path) + QStringLiteral(": ") + what;
        return false;
    }

    bool syntax(const char *what)
    {
        return fail(QString(), QStringLiteral("not JSON: %1 at byte %2").arg(QLatin1String(what)).arg(m_pos));
    }

    static QString member(const QString &path, const QString &key) { return path.isEmpty() ? key : path + '.' + key; }

    bool value(const QString &path, int depth)
    {
        switch (peek()) {
        case '{': return object(path, depth + 1);
        case '[': return array(path, depth + 1);
        case '"': {
            QString ignored;
            return string(path, &ignored);
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number(path);
        }
    }

    bool literal(const char *word)
    {
        const QByteArray w(word);
        if (m_text.mid(m_pos, w.size()) != w)
            return syntax("unexpected character");
        m_pos += w.size();
        return true;
    }

    bool object(const QString &path, int depth)
    {
        if (depth > MaxDepth)
            return fail(path, QStringLiteral("nested deeper than %1 levels").arg(MaxDepth));
        ++m_pos;
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        QSet<QString> keys;
        for (;;) {
            if (peek() != '"')
                return syntax("expected a field name");
            QString key;
            if (!string(path, &key))
                return false;
            const QString at = member(path, key);
            if (keys.contains(key))
                return fail(at, QStringLiteral("given twice in one object; JSON readers differ on which one counts"));
            keys.insert(key);
            skipSpace();
            if (peek() != ':')
                return syntax("expected ':'");
            ++m_pos;
            skipSpace();
            if (!value(at, depth))
                return false;
            skipSpace();
            if (peek() == '}') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return syntax("expected ',' or '}'");
            ++m_pos;
            skipSpace();
        }
    }

    bool array(const QString &path, int depth)
    {
        if (depth > MaxDepth)
            return fail(path, QStringLiteral("nested deeper than %1 levels").arg(MaxDepth));
        ++m_pos;
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        for (int index = 0;; ++index) {
            if (!value(QStringLiteral("%1[%2]").arg(path).arg(index), depth))
                return false;
            skipSpace();
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return syntax("expected ',' or ']'");
            ++m_pos;
            skipSpace();
        }
    }

    // A JSON number lexeme; only plain whole numbers of up to nine digits pass.
    bool number(const QString &path)
    {
        const qsizetype start = m_pos;
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++m_pos;
            return m_pos - from;
        };
        if (peek() == '-')
            ++m_pos;
        const qsizetype intStart = m_pos;
        const qsizetype intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && m_text.at(intStart) == '0'))
            return syntax("unexpected character");
        if (peek() == '.') {
            ++m_pos;
            if (digits() == 0)
                return syntax("a number without digits after its point");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (digits() == 0)
                return syntax("a number without digits in its exponent");
        }
        const QByteArray lexeme = m_text.mid(start, m_pos - start);
        const bool plain = lexeme.at(0) != '-' && m_pos == intStart + intDigits && intDigits <= MaxDigits;
        if (!plain)
            return fail(path, QStringLiteral("expected a plain whole number of 1 to %1 digits, found %2")
                                  .arg(MaxDigits).arg(QString::fromLatin1(lexeme.left(40))));
        return true;
    }

    // One code point of UTF-8 that is not an escape; false when the bytes are not UTF-8.
    bool utf8(char32_t *out)
    {
        const uchar b0 = uchar(peek());
        int length = 0;
        char32_t cp = 0, minimum = 0;
        if (b0 < 0x80) {
            length = 1, cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (m_pos + length > m_text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            const uchar b = uchar(m_text.at(m_pos + i));
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        m_pos += length;
        *out = cp;
        return true;
    }

    bool hex4(char32_t *out)
    {
        if (m_pos + 4 > m_text.size())
            return syntax("a short \\u escape");
        bool ok = false;
        const QByteArray digits = m_text.mid(m_pos, 4);
        const uint v = digits.toUInt(&ok, 16);
        for (char c : digits) {
            if (!std::isxdigit(uchar(c)))
                ok = false;
        }
        if (!ok)
            return syntax("a \\u escape without four hexadecimal digits");
        m_pos += 4;
        *out = v;
        return true;
    }

    bool unpaired(const QString &path, char32_t surrogate)
    {
        return fail(path, QString::asprintf("a string holds an unpaired surrogate \\u%04X", unsigned(surrogate)));
    }

    bool string(const QString &path, QString *out)
    {
        ++m_pos;   // the opening quote
        for (;;) {
            if (atEnd())
                return syntax("the text ends inside a string");
            const uchar c = uchar(peek());
            char32_t cp = 0;
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c < 0x20)
                return fail(path, QStringLiteral("a string holds the raw control character 0x%1; JSON needs it escaped")
                                      .arg(c, 2, 16, QLatin1Char('0')));
            if (c == '\\') {
                ++m_pos;
                const char e = peek();
                ++m_pos;
                switch (e) {
                case '"': cp = '"'; break;
                case '\\': cp = '\\'; break;
                case '/': cp = '/'; break;
                case 'b': cp = '\b'; break;
                case 'f': cp = '\f'; break;
                case 'n': cp = '\n'; break;
                case 'r': cp = '\r'; break;
                case 't': cp = '\t'; break;
                case 'u':
                    if (!hex4(&cp))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF && m_text.mid(m_pos, 2) == "\\u") {
                        m_pos += 2;
                        char32_t low = 0;
                        if (!hex4(&low))
                            return false;
                        if (low < 0xDC00 || low > 0xDFFF)
                            return unpaired(path, cp);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                        return unpaired(path, cp);
                    }
                    break;
                default: return syntax("an unknown escape");
                }
            } else if (!utf8(&cp)) {
                return fail(path, QStringLiteral("a string holds bytes that are not UTF-8 at byte %1").arg(m_pos));
            }
            if (cp == 0)
                return fail(path, QStringLiteral("a string holds the character U+0000"));
            out->append(QString::fromUcs4(&cp, 1));
        }
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QString m_error;
};
}

QString jsonAmbiguity(const QByteArray &text)
{
    return Scanner(text).run();
}
