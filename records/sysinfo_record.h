// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "byte_record.h"
#include "record_sizes.h"

#include <QString>

// Program-wide copy of the product type of the last device that answered.
extern quint32 current_product_type;

// The system-information record (getsysinfo reply).
class SysInfoRecord : public ByteRecord<RecordSize>
{
public:
    enum Offset : std::size_t {
        ProductType = 0,
        FwPatch = 4,
        FwMinor = 5,
        FwMajor = 6,
        ComponentId = 8,
        SerialNo = 16,
    };

    quint32 product_type() const { return u32(ProductType); }
    quint32 component_id() const { return u32(ComponentId); }
    quint32 serial_no() const { return u32(SerialNo); }
    uchar fw_major() const { return u8(FwMajor); }
    uchar fw_minor() const { return u8(FwMinor); }
    uchar fw_patch() const { return u8(FwPatch); }

    QString productTypeText() const;   // "%04x"
    QString firmwareText() const;      // "v%u.%u.%u"
    QString componentIdText() const;   // "%08u"
    QString serialNoText() const;      // "%u"
};
