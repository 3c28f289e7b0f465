// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "port_list.h"
#include "port_opener.h"

#include <QString>

// What the window says about a port, in context "Pelo" of the catalogs.

// Why the chosen port did not open; `port` is the name the user chose.
QString openFailureText(const PortOpenFailure &failure, const QString &port);

// The tooltip of a port-list entry: the device path and what the system tells
// about the device, so that the user can recognise it.
QString portToolTip(const PortDetails &port);
