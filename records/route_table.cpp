// SPDX-License-Identifier: Apache-2.0
#include "route_table.h"

const std::array<RouteBox, RouteBoxCount> RouteBoxes = {{
    {0, 1, 0x02, 0x0C},
    {0, 2, 0x04, 0x0A},
    {0, 3, 0x08, 0x06},
    {1, 0, 0x01, 0x0C},
    {1, 2, 0x04, 0x09},
    {1, 3, 0x08, 0x05},
    {2, 0, 0x01, 0x0A},
    {2, 1, 0x02, 0x09},
    {2, 3, 0x08, 0x03},
    {3, 0, 0x01, 0x06},
    {3, 1, 0x02, 0x05},
    {3, 2, 0x04, 0x03},
}};

uchar routeMatrixBits(int group)
{
    uchar bits = 0;
    for (const RouteBox &box : RouteBoxes) {
        if (box.group == group)
            bits |= box.bit;
    }
    return bits;
}
