#pragma once

#include "can_config.h"
#include "filter_image.h"

#include <QString>

// Where what the device gave back differs from what was written to it: the
// whole record, and the filter memory words of the tables the written record
// describes. Empty when the device holds exactly what was written.
QString configurationDifference(const CanConfig &written, const FilterImage &writtenImage,
                                const CanConfig &readBack, const FilterImage &readBackImage);
