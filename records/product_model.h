// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "record_sizes.h"

#include <QString>
#include <QtGlobal>

constexpr quint32 ProductFourChannel = 0x0107;
constexpr quint32 ProductTwoChannel = 0x0108;

// One product type the program knows.
struct ProductModel
{
    quint32 type;
    const char *name;   // as reports and configuration files give it
    int channels;       // CAN channels of the device
    bool routes;        // the route matrix applies
};

// Every product type the program knows; a new type is a new row.
inline constexpr ProductModel ProductModels[] = {
    {ProductFourChannel, "four-channel", MaxChannels, true},
    {ProductTwoChannel, "two-channel", 2, false},
};

constexpr bool channelsFitTheRecords()
{
    for (const ProductModel &model : ProductModels) {
        if (model.channels < 1 || model.channels > MaxChannels)
            return false;
    }
    return true;
}
static_assert(channelsFitTheRecords(), "the records hold at most MaxChannels channels");

// The table's row for a product type, or nullptr for a type the program does not know.
const ProductModel *findProductModel(quint32 productType);

// A product type as command lines write it: "0x0107".
QString productTypeLiteral(quint32 productType);

// The model name, or "unknown" for a type the program does not know.
QString productModelName(quint32 productType);

// Number of CAN channels of a product type, 0 for a type the program does not know.
int channelCount(quint32 productType);

// The rules by which the window treats the models differently. A type the
// program does not know keeps the channel 3 and 4 controls and the Router page
// enabled, but connects and loads nothing of channels 3 and 4.

// A known model with fewer than four channels: the channel 3 and 4 controls are disabled.
bool disablesChannels34(quint32 productType);
// A known model without routes: the Router page is disabled.
bool disablesRoutes(quint32 productType);
// Only a known four-channel model connects and loads channels 3 and 4 and
// offers them in the filter tables.
bool connectsChannels34(quint32 productType);
// Only a known model with routes loads the route matrix.
bool loadsRoutes(quint32 productType);
