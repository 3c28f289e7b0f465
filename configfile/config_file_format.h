// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_lists.h"

#include <QJsonObject>

#include <optional>

// The configuration file: a device's whole CAN configuration as an indented
// JSON document ("format": "zelvan-can-config", "version": 1). docs/config-file.md
// describes it and docs/config-file.schema.json gives its schema.
namespace ConfigFile {
inline constexpr char FormatName[] = "zelvan-can-config";
inline constexpr int FormatVersion = 1;
}

// What a valid file holds. Every byte of the record is set from the file; the
// lists are the file's tables in the file's order.
struct DecodedConfigFile
{
    CanConfig cfg;
    FilterLists lists;
    // Informative: the product type of the device the file was read from,
    // and the whole device section as the file gives it (empty when absent).
    std::optional<quint32> productType;
    QJsonObject device;
};
