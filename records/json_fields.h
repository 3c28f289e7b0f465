// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Reading a JSON document whose messages name the field they are about, as a
// path like "filters.eff[3].id".

// One value of the document and the path that names it. The value is
// undefined when the field is absent.
struct JsonField
{
    QJsonValue value;
    QString path;

    bool present() const { return !value.isUndefined(); }
};

// A list of the document: its values and the path that names it.
struct JsonList
{
    QJsonArray values;
    QString path;

    qsizetype size() const { return values.size(); }
    JsonField at(qsizetype index) const;
};

// The fields of one object. Each key is named once, where the field is taken;
// once every key the object may hold has been taken, unknownField() and
// missingField() tell what the object holds besides them or lacks.
class JsonFields
{
public:
    JsonFields() = default;
    JsonFields(const QJsonObject &object, const QString &path);

    const QString &path() const { return m_path; }

    JsonField required(const QString &key);
    JsonField optional(const QString &key);

    // The path of the first key of the object (in key order) that was not
    // taken, or an empty string.
    QString unknownField() const;
    // The path of the first required key (in the order taken) that the object
    // lacks, or an empty string.
    QString missingField() const;

private:
    JsonField take(const QString &key);

    QJsonObject m_object;
    QString m_path;
    QStringList m_taken;
    QStringList m_required;
};
