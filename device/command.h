#pragma once

#include <QByteArray>

// Command codes as the device link records them in pending_cmd.
enum Command : quint32 {
    CmdGetSysInfo = 0,
    CmdGetCfg = 1,
    CmdGetCfs = 2,
    CmdGetSystat = 3,
    CmdSetCfg = 4,
    CmdSetCfs = 5,
};

// Sizes shared by the program and the simulated device.
constexpr int RecordSize = 128;             // sysinfo, configuration and status records
constexpr int FilterBlockSize = 128;        // one getcfs/setcfs block
constexpr int FilterBlockCount = 16;        // blocks 1..16
constexpr int FilterImageSize = FilterBlockSize * FilterBlockCount;

// Reply framing.
inline const QByteArray ReplyHeader = QByteArrayLiteral("$Orva");
inline const QByteArray WriteAck = QByteArrayLiteral("$OK\r\n");

// Command frames, byte for byte as they go on the line. The block byte is
// sent raw; the CRC of the data goes least significant byte first.
namespace frames {
QByteArray getsysinfo();
QByteArray getcfg();
QByteArray getcfs(int block);
QByteArray getsystat();
QByteArray setcfg(const char *data, int len);
QByteArray setcfs(const char *data, int len, int block);
}
