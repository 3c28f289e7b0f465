// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "record_sizes.h"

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

// A frame carries one record or one filter block in the same room.
static_assert(FilterBlockSize == RecordSize, "setcfs and setcfg frames have the same length");

// Command framing: every command frame starts with ESC and ends with CR LF;
// a record it carries is followed by its CRC.
inline constexpr char FrameStart = 0x1B;
inline constexpr char FrameEnd[] = "\r\n";
inline constexpr int FrameEndSize = int(sizeof FrameEnd) - 1;
inline constexpr int CrcSize = 2;

// Reply framing: the header, the block byte, the payload and its CRC.
inline constexpr char ReplyHeaderText[] = "$Orva";
inline constexpr int ReplyHeaderSize = int(sizeof ReplyHeaderText) - 1;
inline const QByteArray ReplyHeader = QByteArray(ReplyHeaderText, ReplyHeaderSize);
inline const QByteArray WriteAck = QByteArrayLiteral("$OK\r\n");

// Bytes a reply frame with a payload of this size takes on the line.
constexpr int replyFrameSize(int payloadSize)
{
    return ReplyHeaderSize + 1 + payloadSize + CrcSize;
}

// One command of the device: how its frame looks on the line and how the
// device answers it. A frame is ESC, the keyword, the block byte (when the
// command has one), a record and its CRC (when it carries one), CR LF.
struct CommandInfo
{
    Command code;
    const char *keyword;
    bool hasBlock;       // a raw block byte follows the keyword
    bool hasPayload;     // a record and its CRC, least significant byte first, follow
    bool isWrite;        // answered by WriteAck instead of a reply frame
    bool exactRecord;    // a read whose reply holds exactly one record, not at most one
};

// Every command, in code order. No keyword is a prefix of another.
inline constexpr CommandInfo Commands[] = {
    {CmdGetSysInfo, "getsysinfo", false, false, false, true},
    {CmdGetCfg, "getcfg", false, false, false, true},
    {CmdGetCfs, "getcfs", true, false, false, false},
    {CmdGetSystat, "getsystat", false, false, false, false},
    {CmdSetCfg, "setcfg", false, true, true, false},
    {CmdSetCfs, "setcfs", true, true, true, false},
};
constexpr int CommandCount = int(sizeof Commands / sizeof Commands[0]);

constexpr bool tableInCodeOrder()
{
    for (int i = 0; i < CommandCount; ++i) {
        if (Commands[i].code != Command(i))
            return false;
    }
    return true;
}
static_assert(tableInCodeOrder(), "Commands is indexed by the command code");

// The entry of a code; nullptr for a code no command has.
inline const CommandInfo *commandInfo(quint32 code)
{
    return code < quint32(CommandCount) ? &Commands[code] : nullptr;
}

inline bool isWriteCommand(quint32 code)
{
    const CommandInfo *info = commandInfo(code);
    return info && info->isWrite;
}

// Bytes a frame of the command takes on the line, its payload a full record.
int frameLength(const CommandInfo &info);

// The frame of a command, byte for byte as it goes on the line: the block
// byte (sent raw) when the command has one, the payload and its CRC (least
// significant byte first) when it carries one. What the command's row does
// not have is left out.
QByteArray commandFrame(Command command, int block = 0, const QByteArray &payload = {});
