// SPDX-License-Identifier: Apache-2.0
#include "sysinfo_json.h"

#include "product_model.h"

QJsonObject sysInfoJson(const SysInfoRecord &info)
{
    return {
        {"product_type", info.productTypeText()},
        {"model", productModelName(info.product_type())},
        {"firmware", info.firmwareText()},
        {"component_id", info.componentIdText()},
        {"serial_no", info.serialNoText()},
    };
}

const JsonObjectKeys SysInfoJsonKeys = {{
    {"product_type"},
    {"model"},
    {"firmware"},
    {"component_id"},
    {"serial_no"},
}};
