#include "route_table.h"

const std::array<RouteBox, 12> RouteBoxes = {{
    {"checkBox_CH12", 0, 1, 0x02, 0x0C},
    {"checkBox_CH13", 0, 2, 0x04, 0x0A},
    {"checkBox_CH14", 0, 3, 0x08, 0x06},
    {"checkBox_CH21", 1, 0, 0x01, 0x0C},
    {"checkBox_CH23", 1, 2, 0x04, 0x09},
    {"checkBox_CH24", 1, 3, 0x08, 0x05},
    {"checkBox_CH31", 2, 0, 0x01, 0x0A},
    {"checkBox_CH32", 2, 1, 0x02, 0x09},
    {"checkBox_CH34", 2, 3, 0x08, 0x03},
    {"checkBox_CH41", 3, 0, 0x01, 0x06},
    {"checkBox_CH42", 3, 1, 0x02, 0x05},
    {"checkBox_CH43", 3, 2, 0x04, 0x03},
}};
