// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config_file_format.h"

#include <QJsonObject>
#include <QString>

// Takes a configuration file's document apart, its text having passed the
// syntax checks. On failure returns false and sets `error` to one line that
// starts with the offending field; `out` then holds nothing to use.
bool decodeConfigObject(const QJsonObject &root, DecodedConfigFile *out, QString *error);
