// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "json_keys.h"

#include <QString>

// The objects of the configuration file and the keys each may hold, in the
// order the file writes them. The encoder orders its text by these, and the
// decoder refuses keys they do not name and requires those marked required;
// a new field is added to its object here, then written and read in
// config_file.cpp.
namespace ConfigFile {
extern const JsonObjectKeys RootKeys;
extern const JsonObjectKeys ChannelGroupKeys;     // bit_rates and routes: one per channel, each required
extern const JsonObjectKeys FiltersKeys;
extern const JsonObjectKeys StandardEntryKeys;    // an entry of filters.sff
extern const JsonObjectKeys StandardRangeKeys;    // of filters.sff_g
extern const JsonObjectKeys ExtendedEntryKeys;    // of filters.eff
extern const JsonObjectKeys ExtendedRangeKeys;    // of filters.eff_g
extern const JsonObjectKeys OpaqueKeys;
extern const JsonObjectKeys RouteExtraBitsKeys;   // opaque.route_extra_bits: one per channel, each optional
}

// The key of a channel group (0-based) in bit_rates, routes and
// route_extra_bits, and of a route's target: "CH1".
QString channelGroupKey(int group);
