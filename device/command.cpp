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

QByteArray commandFrame(const CommandInfo &info, int block, const char *data, int len)
{
    QByteArray frame = QByteArray(1, Esc) + info.keyword;
    if (info.hasBlock)
        frame.append(char(block & 0xFF));
    if (info.hasPayload) {
        const int size = qMax(len, 0);
        frame.append(data, size);
        const quint16 crc = crc16(reinterpret_cast<const uchar *>(data), size_t(size));
        frame.append(char(crc & 0xFF));
        frame.append(char(crc >> 8));
    }
    return frame + CrLf;
}

namespace frames {

QByteArray getsysinfo() { return commandFrame(Commands[CmdGetSysInfo]); }
QByteArray getcfg() { return commandFrame(Commands[CmdGetCfg]); }
QByteArray getcfs(int block) { return commandFrame(Commands[CmdGetCfs], block); }
QByteArray getsystat() { return commandFrame(Commands[CmdGetSystat]); }
QByteArray setcfg(const char *data, int len) { return commandFrame(Commands[CmdSetCfg], 0, data, len); }
QByteArray setcfs(const char *data, int len, int block) { return commandFrame(Commands[CmdSetCfs], block, data, len); }

}
