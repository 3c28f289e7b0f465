// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sysinfo_record.h"

#include <QJsonObject>

// A device's identity as JSON, with the texts the window shows:
// product_type, model, firmware, component_id, serial_no.
QJsonObject sysInfoJson(const SysInfoRecord &info);
