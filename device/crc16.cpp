// SPDX-License-Identifier: Apache-2.0
#include "crc16.h"

quint16 crc16(const uchar *data, size_t len)
{
    return crc16(0, data, len);
}

quint16 crc16(quint16 crc, const uchar *data, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        crc ^= quint16(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}
