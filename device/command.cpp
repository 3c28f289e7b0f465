// SPDX-License-Identifier: Apache-2.0
#include "command.h"
#include "crc16.h"

#include <cstring>

int frameLength(const CommandInfo &info)
{
    return int(sizeof FrameStart) + int(std::strlen(info.keyword)) + (info.hasBlock ? 1 : 0)
        + (info.hasPayload ? RecordSize + CrcSize : 0) + FrameEndSize;
}

QByteArray commandFrame(Command command, int block, const QByteArray &payload)
{
    const CommandInfo &info = Commands[command];
    QByteArray frame = QByteArray(1, FrameStart) + info.keyword;
    if (info.hasBlock)
        frame.append(char(block & 0xFF));
    if (info.hasPayload) {
        frame.append(payload);
        const quint16 crc = crc16(reinterpret_cast<const uchar *>(payload.constData()), size_t(payload.size()));
        frame.append(char(crc & 0xFF));
        frame.append(char(crc >> 8));
    }
    return frame + FrameEnd;
}
