// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_output.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

// What one of several devices served at once printed and how far it got:
// kept apart, so that the devices' messages do not mix, until all have
// finished and the summary is written.
class DeviceReport : public DeviceOutput
{
public:
    explicit DeviceReport(const QString &port = {}) : port(port) {}

    void error(const QString &message) override { messages << message; }
    void warning(const QString &message) override { messages << QStringLiteral("warning: ") + message; }
    void note(const QString &message) override { messages << message; }
    bool output(const QByteArray &bytes) override
    {
        standardOutput += bytes;
        return true;
    }
    bool isTerminal() const override { return false; }
    void identified(const SysInfoRecord &info) override { identity = info; }
    void stepStarted(const TransferStep &step) override { lastStep = step; }
    void phaseStarted(const char *slug) override { phase = QLatin1String(slug); }
    void detail(const QString &key, const QJsonValue &value) override { details.insert(key, value); }

    QString port;
    std::optional<SysInfoRecord> identity;   // once the device has identified itself
    std::optional<TransferStep> lastStep;    // the last transfer step started
    QString phase;                           // the last phase started after the transfers
    QStringList messages;                    // errors and warnings, without the tool's name
    QByteArray standardOutput;               // printed after its summary line
    QJsonObject details;                     // fields of its JSON summary line
};
