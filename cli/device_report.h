// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_session.h"
#include "sysinfo_record.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

// What one device's run printed and how far it got. When several devices are
// served at once, each runs on its own thread with its own report: the console
// functions (console.h) write into it instead of the terminal, so that the
// devices' messages do not mix, and the run's summary line is made from it.
struct DeviceReport
{
    QString port;
    std::optional<SysInfoRecord> identity;   // once the device has identified itself
    std::optional<TransferStep> lastStep;    // the last transfer step started
    QStringList messages;                    // errors and warnings, without the tool's name
    QByteArray output;                       // what the run wrote for standard output, printed after its summary line
    QJsonObject details;                     // fields the run adds to its JSON summary line
};

// Makes `report` the calling thread's report while it lives.
class DeviceReportScope
{
public:
    explicit DeviceReportScope(DeviceReport *report);
    ~DeviceReportScope();
    DeviceReportScope(const DeviceReportScope &) = delete;
    DeviceReportScope &operator=(const DeviceReportScope &) = delete;

private:
    DeviceReport *m_previous;
};

// The calling thread's report, or nullptr when the run has the terminal to itself.
DeviceReport *currentDeviceReport();

// Notes for the calling thread's report; nothing without one.
void noteIdentity(const SysInfoRecord &info);
void noteTransferStep(const TransferStep &step);
