// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_lists.h"

#include <QByteArray>
#include <QString>

// A short, stable name for what a configuration means to the device, to
// print on a label and to find in a report. Two configurations that compare
// the same (zelvan-cli diff) have the same fingerprint; any difference the
// comparison reports gives another.
//
// It is the SHA-256 of what the device holds after a write, up to the end of
// the tables: the 128 bytes of the record (its layout words give the sizes
// of the tables), then the filter tables packed as a write packs them,
// sorted, each word little-endian. The erased filter memory after the tables
// and the file's device section are not part of it, nor are the order of the
// entries in a file, its key order or its white space.
//
// The canonical form is fixed: a label printed today must match the same
// configuration read from a device by any later version.
struct ConfigFingerprint
{
    QByteArray sha256;   // 32 bytes

    // The first 8 hex digits in two groups of 4, upper case: "3F9A-07C2".
    QString text() const;
    // All 64 hex digits, lower case, as sha256sum prints them.
    QString sha256Hex() const;
};

// `lists` must be the tables `cfg`'s layout describes: those of a decoded
// file, or those rebuilt from a device's filter memory with its record.
ConfigFingerprint configFingerprint(const CanConfig &cfg, const FilterLists &lists);
