// SPDX-License-Identifier: Apache-2.0
#include "sysinfo_record.h"
#include "product_model.h"

quint32 current_product_type = ProductFourChannel;

QString SysInfoRecord::productTypeText() const
{
    return QString::asprintf("%04x", product_type());
}

QString SysInfoRecord::firmwareText() const
{
    return QString::asprintf("v%u.%u.%u", unsigned(fw_major()), unsigned(fw_minor()), unsigned(fw_patch()));
}

QString SysInfoRecord::componentIdText() const
{
    return QString::asprintf("%08u", component_id());
}

QString SysInfoRecord::serialNoText() const
{
    return QString::asprintf("%u", serial_no());
}
