// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

// Checks JSON text (already accepted by QJsonDocument) for what JSON readers
// take in different ways, so that the text means one thing to every reader:
// a field given twice in one object, a number that is not a plain whole
// number (1.0, 1e0, -0, more digits than a double holds exactly), a string
// holding U+0000, an unpaired surrogate or bytes that are not UTF-8, a raw
// control character inside a string, a byte order mark, nesting deeper than
// any configuration file needs, and anything outside RFC 8259. Returns an
// empty string when there is none of that, else one line that starts with
// the field where it was found, e.g. "filters.sff[2].id: given twice".
QString jsonAmbiguity(const QByteArray &text);
