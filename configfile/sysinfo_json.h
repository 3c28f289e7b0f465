// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "json_keys.h"
#include "sysinfo_record.h"

#include <QJsonObject>

// A device's identity as JSON, with the texts the window shows:
// product_type, model, firmware, component_id, serial_no.
QJsonObject sysInfoJson(const SysInfoRecord &info);

// The keys sysInfoJson() writes, in the order files write them; a reader
// requires none of them.
extern const JsonObjectKeys SysInfoJsonKeys;
