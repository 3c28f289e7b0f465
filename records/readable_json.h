// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

// Indented JSON laid out for reading and for line-based diffs: keys in the
// order of `keyOrder` (keys it does not name follow in alphabetical order),
// one member per line, except that a list of plain values and an object inside
// a list stay on one line when they hold plain values only.
QByteArray toReadableJson(const QJsonObject &root, const QStringList &keyOrder);
