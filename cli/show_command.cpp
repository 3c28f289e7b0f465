// SPDX-License-Identifier: Apache-2.0
// zelvan-cli show: a configuration file or a device's configuration, for reading.
#include "config_input.h"
#include "device_access.h"
#include "exit_codes.h"
#include "invocation.h"
#include "readable_config.h"
#include "sysinfo_json.h"

int runShow(const Invocation &invocation)
{
    if (!invocation.positional.isEmpty() && !invocation.ports.isEmpty())
        return invocation.usageError(QStringLiteral("shows a file or a device (--port), not both"));
    if (invocation.positional.isEmpty() && invocation.ports.isEmpty())
        return invocation.usageError(QStringLiteral("give a configuration file or --port"));
    TerminalOutput out;
    ConfigContent content;
    QJsonObject device;
    if (invocation.ports.isEmpty()) {
        DecodedConfigFile file;
        if (const int code = readConfigFile(invocation.file(), &file); code != ExitOk)
            return code;
        content = {file.cfg, file.lists};
        device = file.device;
    } else {
        DeviceSession session(toolSessionOptions());
        if (!identify(session, invocation.port(), out))
            return ExitDeviceFailure;
        const std::optional<ConfigContent> read = readConfiguration(session, out);
        if (!read)
            return ExitDeviceFailure;
        content = *read;
        device = sysInfoJson(session.identity());
    }
    return out.output(readableConfiguration(content, device).toUtf8()) ? ExitOk : ExitFileError;
}
