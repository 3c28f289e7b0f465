// SPDX-License-Identifier: Apache-2.0
#include "device_report.h"

namespace {
thread_local DeviceReport *threadReport = nullptr;
}

DeviceReportScope::DeviceReportScope(DeviceReport *report) : m_previous(threadReport)
{
    threadReport = report;
}

DeviceReportScope::~DeviceReportScope()
{
    threadReport = m_previous;
}

DeviceReport *currentDeviceReport()
{
    return threadReport;
}

void noteIdentity(const SysInfoRecord &info)
{
    if (threadReport)
        threadReport->identity = info;
}

void noteTransferStep(const TransferStep &step)
{
    if (threadReport)
        threadReport->lastStep = step;
}
