// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>

#include <algorithm>

struct JsonObjectKeys;

// One key an object may hold.
struct JsonKey
{
    enum Presence { Optional, Required };

    QString name;
    Presence presence = Optional;
    // The keys of the object the value is, or of each object of the list the
    // value is; nullptr when it holds no objects.
    const JsonObjectKeys *members = nullptr;
};

// The keys one kind of object may hold, in the order they are written. The
// writer orders an object by them and the reader refuses any other key, so a
// new key is named once, here.
struct JsonObjectKeys
{
    QList<JsonKey> keys;

    const JsonKey *find(const QString &name) const
    {
        const auto at = std::find_if(keys.begin(), keys.end(), [&name](const JsonKey &k) { return k.name == name; });
        return at == keys.end() ? nullptr : &*at;
    }
};
