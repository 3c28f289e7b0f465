// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config_file_format.h"
#include "sysinfo_record.h"

#include <QByteArray>
#include <QString>

// A channel's bit rate as the file writes it: the preset's name ("250 Kbps")
// or the bit-timing word in hex ("0x001C0005").
QString bitRateFileText(quint32 word);

// The file for a record, its filter lists as rebuilt from that record's layout,
// and the device's identity (written as information only). The bytes the
// program does not interpret go into the file as they are, so that decoding
// the result gives back the same record and the same lists.
QByteArray encodeConfigFile(const CanConfig &cfg, const FilterLists &lists, const SysInfoRecord &sysinfo);

// Checks the whole file before anything is taken from it. On failure returns
// false and sets `error` to one line that starts with the offending field,
// e.g. "filters.eff[3].id: 0x20000000 is above 0x1FFFFFFF"; `out` then holds nothing to use.
bool decodeConfigFile(const QByteArray &text, DecodedConfigFile *out, QString *error);
