// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>
#include <cstddef>

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR.
// Running it over a payload followed by its CRC (high byte first) gives 0.
quint16 crc16(const uchar *data, size_t len);
// The same, carried on from the CRC of the bytes before.
quint16 crc16(quint16 crc, const uchar *data, size_t len);
