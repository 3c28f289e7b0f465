// SPDX-License-Identifier: Apache-2.0
#include "json_fields.h"

namespace {
QString fieldPath(const QString &path, const QString &key) { return path.isEmpty() ? key : path + '.' + key; }
}

JsonField JsonList::at(qsizetype index) const
{
    return {values.at(index), QStringLiteral("%1[%2]").arg(path).arg(index)};
}

JsonFields::JsonFields(const QJsonObject &object, const QString &path)
    : m_object(object), m_path(path)
{
}

JsonField JsonFields::required(const QString &key)
{
    m_required.append(key);
    return take(key);
}

JsonField JsonFields::optional(const QString &key)
{
    return take(key);
}

JsonField JsonFields::take(const QString &key)
{
    m_taken.append(key);
    return {m_object.value(key), fieldPath(m_path, key)};
}

QString JsonFields::unknownField() const
{
    for (const QString &key : m_object.keys()) {
        if (!m_taken.contains(key))
            return fieldPath(m_path, key);
    }
    return QString();
}

QString JsonFields::missingField() const
{
    for (const QString &key : m_required) {
        if (!m_object.contains(key))
            return fieldPath(m_path, key);
    }
    return QString();
}
