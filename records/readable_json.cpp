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

class Writer
{
public:
    explicit Writer(const QStringList &keyOrder) : m_keyOrder(keyOrder) {}

    QByteArray text;

    void value(const QJsonValue &v, int depth, bool inList)
    {
        if (isPlain(v))
            text += plain(v);
        else if (v.isArray() && holdsPlainValuesOnly(v))
            inlineArray(v.toArray());
        else if (v.isObject() && inList && holdsPlainValuesOnly(v))
            inlineObject(v.toObject());
        else if (v.isArray())
            array(v.toArray(), depth);
        else
            object(v.toObject(), depth);
    }

private:
    // Escaping as QJsonDocument does it.
    static QByteArray plain(const QJsonValue &v)
    {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    }

    QStringList orderedKeys(const QJsonObject &o) const
    {
        QStringList keys = o.keys();
        std::stable_sort(keys.begin(), keys.end(), [this](const QString &a, const QString &b) {
            return rank(a) < rank(b);
        });
        return keys;
    }

    qsizetype rank(const QString &key) const
    {
        const qsizetype at = m_keyOrder.indexOf(key);
        return at < 0 ? m_keyOrder.size() : at;
    }

    void indent(int depth) { text += QByteArray(depth * IndentWidth, ' '); }

    void inlineArray(const QJsonArray &a)
    {
        text += '[';
        for (qsizetype i = 0; i < a.size(); ++i)
            text += (i ? ", " : "") + plain(a.at(i));
        text += ']';
    }

    void inlineObject(const QJsonObject &o)
    {
        text += '{';
        bool first = true;
        for (const QString &key : orderedKeys(o)) {
            text += (first ? "" : ", ") + plain(key) + ": " + plain(o.value(key));
            first = false;
        }
        text += '}';
    }

    void array(const QJsonArray &a, int depth)
    {
        text += "[\n";
        for (qsizetype i = 0; i < a.size(); ++i) {
            indent(depth + 1);
            value(a.at(i), depth + 1, true);
            text += i + 1 < a.size() ? ",\n" : "\n";
        }
        indent(depth);
        text += ']';
    }

    void object(const QJsonObject &o, int depth)
    {
        if (o.isEmpty()) {
            text += "{}";
            return;
        }
        text += "{\n";
        const QStringList keys = orderedKeys(o);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            indent(depth + 1);
            text += plain(keys.at(i)) + ": ";
            value(o.value(keys.at(i)), depth + 1, false);
            text += i + 1 < keys.size() ? ",\n" : "\n";
        }
        indent(depth);
        text += '}';
    }

    const QStringList &m_keyOrder;
};
}

QByteArray toReadableJson(const QJsonObject &root, const QStringList &keyOrder)
{
    Writer writer(keyOrder);
    writer.value(root, 0, false);
    return writer.text + '\n';
}
