// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

// Text from a file or a device, made safe to show on one terminal line:
// control characters (line feeds, escape sequences), format characters
// (direction overrides) and line separators become escapes such as \n,
// \u001B or \u202E. Text without such characters comes back unchanged, so
// the function can be applied to a message that already holds escaped text.
QString printableText(const QString &text);

// A string from a file as it would be written in JSON, quotes included:
// backslashes and quotes escaped as well, so the text cannot be mistaken
// for the message around it.
QString quotedText(const QString &text);

// Bytes from a device: printable ASCII as it is, everything else as \xHH,
// at most `limit` bytes, then "...". In double quotes.
QString quotedBytes(const QByteArray &bytes, int limit = 32);
