// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config_file_format.h"
#include "device_output.h"

#include <QString>

// zelvan-cli write's work on one device, which the station does for each
// device that appears: writes the file's configuration into the device on
// `port` and verifies it, noting the fingerprint read back; on a terminal
// says so at the end. Returns the exit code.
int writeDevice(const QString &port, const DecodedConfigFile &file, const QString &fileName, DeviceOutput &out);
