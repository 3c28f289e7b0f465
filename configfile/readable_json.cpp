// SPDX-License-Identifier: Apache-2.0
#include "readable_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {
constexpr int IndentWidth = 4;

bool isPlain(const QJsonValue &v) { return !v.isArray() && !v.isObject(); }

bool holdsPlainValuesOnly(const QJsonValue &v)
{
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        return std::all_of(a.begin(), a.end(), [](const QJsonValue &x) { return isPlain(x); });
    }
    const QJsonObject o = v.toObject();
    return std::all_of(o.begin(), o.end(), [](const QJsonValue &x) { return isPlain(x); });
}

// The keys of the objects a member's value holds, or nullptr.
const JsonObjectKeys *membersOf(const JsonObjectKeys *keys, const QString &key)
{
    const JsonKey *k = keys ? keys->find(key) : nullptr;
    return k ? k->members : nullptr;
}

// `keys` describes the objects the value being written holds: the value
// itself when it is an object, its items when it is a list.
class Writer
{
public:
    QByteArray text;

    void value(const QJsonValue &v, int depth, bool inList, const JsonObjectKeys *keys)
    {
        if (isPlain(v))
            text += plain(v);
        else if (v.isArray() && holdsPlainValuesOnly(v))
            inlineArray(v.toArray());
        else if (v.isObject() && inList && holdsPlainValuesOnly(v))
            inlineObject(v.toObject(), keys);
        else if (v.isArray())
            array(v.toArray(), depth, keys);
        else
            object(v.toObject(), depth, keys);
    }

private:
    // Escaping as QJsonDocument does it.
    static QByteArray plain(const QJsonValue &v)
    {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    }

    // QJsonObject gives its keys in alphabetical order; those `keys` names
    // move to the front in its order.
    static QStringList orderedKeys(const QJsonObject &o, const JsonObjectKeys *keys)
    {
        QStringList names = o.keys();
        if (!keys)
            return names;
        auto rank = [keys](const QString &name) {
            const JsonKey *k = keys->find(name);
            return k ? k - keys->keys.data() : keys->keys.size();
        };
        std::stable_sort(names.begin(), names.end(), [&rank](const QString &a, const QString &b) {
            return rank(a) < rank(b);
        });
        return names;
    }

    void indent(int depth) { text += QByteArray(depth * IndentWidth, ' '); }

    void inlineArray(const QJsonArray &a)
    {
        text += '[';
        for (qsizetype i = 0; i < a.size(); ++i)
            text += (i ? ", " : "") + plain(a.at(i));
        text += ']';
    }

    void inlineObject(const QJsonObject &o, const JsonObjectKeys *keys)
    {
        text += '{';
        bool first = true;
        for (const QString &key : orderedKeys(o, keys)) {
            text += (first ? "" : ", ") + plain(key) + ": " + plain(o.value(key));
            first = false;
        }
        text += '}';
    }

    void array(const QJsonArray &a, int depth, const JsonObjectKeys *itemKeys)
    {
        text += "[\n";
        for (qsizetype i = 0; i < a.size(); ++i) {
            indent(depth + 1);
            value(a.at(i), depth + 1, true, itemKeys);
            text += i + 1 < a.size() ? ",\n" : "\n";
        }
        indent(depth);
        text += ']';
    }

    void object(const QJsonObject &o, int depth, const JsonObjectKeys *keys)
    {
        if (o.isEmpty()) {
            text += "{}";
            return;
        }
        text += "{\n";
        const QStringList names = orderedKeys(o, keys);
        for (qsizetype i = 0; i < names.size(); ++i) {
            indent(depth + 1);
            text += plain(names.at(i)) + ": ";
            value(o.value(names.at(i)), depth + 1, false, membersOf(keys, names.at(i)));
            text += i + 1 < names.size() ? ",\n" : "\n";
        }
        indent(depth);
        text += '}';
    }
};
}

namespace {
QString unlistedIn(const QJsonValue &value, const QString &path, const JsonObjectKeys *keys)
{
    if (!keys)
        return {};
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString found = unlistedIn(items.at(i), QStringLiteral("%1[%2]").arg(path).arg(i), keys);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString at = path.isEmpty() ? it.key() : path + '.' + it.key();
        const JsonKey *key = keys->find(it.key());
        if (!key)
            return at;
        const QString found = unlistedIn(it.value(), at, key->members);
        if (!found.isEmpty())
            return found;
    }
    return {};
}
}

QString unlistedKey(const QJsonObject &root, const JsonObjectKeys &rootKeys)
{
    return unlistedIn(root, QString(), &rootKeys);
}

QByteArray toReadableJson(const QJsonObject &root, const JsonObjectKeys &rootKeys)
{
    if (const QString key = unlistedKey(root, rootKeys); !key.isEmpty())
        qFatal("the configuration file's writer made \"%s\", which its key list does not name", qPrintable(key));
    Writer writer;
    writer.value(root, 0, false, &rootKeys);
    return writer.text + '\n';
}
