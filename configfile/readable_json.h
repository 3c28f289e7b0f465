// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "json_keys.h"

#include <QByteArray>
#include <QJsonObject>

// Indented JSON laid out for reading and for line-based diffs: each object's
// keys in the order of its JsonObjectKeys, found from `rootKeys` down through
// the members of the key that holds it (keys not named there, and those of an
// object without JsonObjectKeys, follow in alphabetical order), one member per
// line, except that a list of plain values and an object inside a list stay on
// one line when they hold plain values only.
// An object that has key lists but holds a key they do not name is a slip of
// the writer's code: the program stops rather than write it.
QByteArray toReadableJson(const QJsonObject &root, const JsonObjectKeys &rootKeys);

// The path of the first key, from `rootKeys` down, that an object with key
// lists holds but its list does not name ("filters.sff[0].chanel"); empty
// when every such key is named.
QString unlistedKey(const QJsonObject &root, const JsonObjectKeys &rootKeys);
