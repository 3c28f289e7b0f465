// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>

// A fixed-size device record: plain bytes with little-endian field access at
// named offsets. Every access is checked against the record's own size, never
// against a length the device reported.
template <std::size_t N>
class ByteRecord
{
public:
    static constexpr std::size_t Size = N;

    ByteRecord() { bytes.fill(0); }

    void fill(uchar value) { bytes.fill(value); }

    // Copies the payload to the start of the record; what does not fit is
    // dropped and the bytes beyond a short payload keep their contents.
    void assign(const QByteArray &payload)
    {
        const std::size_t n = std::min<std::size_t>(std::size_t(payload.size()), N);
        std::copy_n(reinterpret_cast<const uchar *>(payload.constData()), n, bytes.begin());
    }

    QByteArray toByteArray() const
    {
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(N));
    }

    uchar u8(std::size_t offset) const
    {
        Q_ASSERT(offset < N);
        return bytes[offset];
    }

    void setU8(std::size_t offset, uchar value)
    {
        Q_ASSERT(offset < N);
        bytes[offset] = value;
    }

    quint32 u32(std::size_t offset) const
    {
        Q_ASSERT(offset + 4 <= N);
        return qFromLittleEndian<quint32>(bytes.data() + offset);
    }

    void setU32(std::size_t offset, quint32 value)
    {
        Q_ASSERT(offset + 4 <= N);
        qToLittleEndian(value, bytes.data() + offset);
    }

    bool operator==(const ByteRecord &other) const { return bytes == other.bytes; }
    bool operator!=(const ByteRecord &other) const { return bytes != other.bytes; }

    std::array<uchar, N> bytes;
};
