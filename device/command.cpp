// SPDX-License-Identifier: Apache-2.0
#include "command.h"
#include "crc16.h"

#include <cstring>

namespace {
const char Esc = 0x1B;
const char CrLf[] = "\r\n";
constexpr int CrcSize = 2;
constexpr int EndSize = 2;
}

int frameLength(const CommandInfo &info)
{
    return 1 + int(std::strlen(info.keyword)) + (info.hasBlock ? 1 : 0)
        + (info.hasPayload ? RecordSize + CrcSize : 0) + EndSize;
}

QByteArray commandFrame(Command command, int block, const QByteArray &payload)
{
    const CommandInfo &info = Commands[command];
    QByteArray frame = QByteArray(1, Esc) + info.keyword;
    if (info.hasBlock)
        frame.append(char(block & 0xFF));
    if (info.hasPayload) {
        frame.append(payload);
        const quint16 crc = crc16(reinterpret_cast<const uchar *>(payload.constData()), size_t(payload.size()));
        frame.append(char(crc & 0xFF));
        frame.append(char(crc >> 8));
    }
    return frame + CrLf;
}
