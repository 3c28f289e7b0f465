#pragma once

#include "device_session.h"

#include <QString>

// "Reading filter block 7/16", "Writing configuration record".
QString stepProgressText(const TransferStep &step);
// "filter block 7 was not acknowledged (no answer from the device)";
// "interrupted by SIGTERM at step 7 of 17, writing filter block 7/16".
QString stepFailureText(const TransferStep &step, DeviceSession::Failure why);
// "no answer from the device", ...
QString failureReason(DeviceSession::Failure why);
