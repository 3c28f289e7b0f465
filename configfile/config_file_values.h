// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "filter_lists.h"

#include <QString>

// How the configuration file and its messages write numbers.
namespace ConfigFile {
inline QString hexWord(quint32 value) { return QString::asprintf("0x%08X", value); }
inline QString hexByte(quint32 value) { return QString::asprintf("0x%02X", value); }
inline QString hexId(quint32 id) { return QStringLiteral("0x") + identifierText(id); }
}
