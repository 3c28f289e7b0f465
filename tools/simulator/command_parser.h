// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command.h"
#include "line_timing.h"

#include <QByteArray>
#include <optional>
#include <vector>

// One complete command as it came off the line.
struct CommandFrame
{
    Command code = CmdGetSysInfo;
    int block = -1;      // getcfs and setcfs only
    QByteArray data;     // setcfg and setcfs only: the 128 data bytes
    quint16 crc = 0;     // setcfg and setcfs only: the CRC the frame carried
    int length = 0;      // bytes the frame took on the line
    SimClock::time_point firstByteAt;

    bool crcMatches() const;
};

// Splits the incoming byte stream into command frames. Frames are recognised
// by ESC, keyword and fixed length: data bytes may hold CR, LF and ESC.
// Bytes that do not start a frame are skipped.
class CommandParser
{
public:
    void feed(const QByteArray &bytes, SimClock::time_point readAt);
    std::optional<CommandFrame> next();
    void clear();

private:
    void drop(int count);

    QByteArray m_buffer;
    std::vector<SimClock::time_point> m_readAt; // one entry per byte of m_buffer
};
