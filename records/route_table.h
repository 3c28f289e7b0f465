// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>

#include <array>

// One check box of the route matrix: in group `group` (source channel, 0-based)
// the box for channel `target` (0-based) owns `bit`; unchecking it keeps only
// the bits of the group's two other boxes (`keepMask`).
struct RouteBox
{
    int group;
    int target;
    uchar bit;
    uchar keepMask;
};

// The twelve boxes in the order they are set and read.
constexpr std::size_t RouteBoxCount = 12;
extern const std::array<RouteBox, RouteBoxCount> RouteBoxes;

// The bits of group `group`'s route byte that its check boxes own.
uchar routeMatrixBits(int group);

// The bits of group `group`'s route byte that none of its check boxes owns;
// the window never changes them.
inline uchar routeBitsOutsideMatrix(int group, uchar routeByte)
{
    return uchar(routeByte & ~routeMatrixBits(group));
}

// True when `bits` holds a bit that one of group `group`'s check boxes owns.
inline bool holdsMatrixBits(int group, quint32 bits) { return (bits & routeMatrixBits(group)) != 0; }

// The route byte after a box took this state.
inline uchar applyRouteBox(uchar routeByte, const RouteBox &box, bool checked)
{
    return checked ? uchar(routeByte | box.bit) : uchar(routeByte & box.keepMask);
}
