// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_session.h"

#include <QString>

// "Reading filter block 7/16", "Writing configuration record".
QString stepProgressText(const TransferStep &step);
// "filter block 7 was not acknowledged (no answer from the device)";
// "interrupted by SIGTERM at step 7 of 17, writing filter block 7/16".
QString stepFailureText(const TransferStep &step, const DeviceSession &session);
// What the device did in the session's last exchange: "no answer from the
// device", "the device answered with filter block 5 instead of 3", ...
// worded from the session's last reply.
QString failureReason(const DeviceSession &session);
// "interrupted by SIGTERM", for the signal that stopped the tool.
QString interruptionText();
