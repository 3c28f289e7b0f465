// SPDX-License-Identifier: Apache-2.0
#include "command_parser.h"
#include "crc16.h"

#include <cstring>

bool CommandFrame::crcMatches() const
{
    return crc16(reinterpret_cast<const uchar *>(data.constData()), size_t(data.size())) == crc;
}

void CommandParser::feed(const QByteArray &bytes, SimClock::time_point readAt)
{
    m_buffer.append(bytes);
    m_readAt.insert(m_readAt.end(), size_t(bytes.size()), readAt);
}

std::optional<CommandFrame> CommandParser::next()
{
    for (;;) {
        const int esc = int(m_buffer.indexOf(FrameStart));
        if (esc < 0) {
            drop(int(m_buffer.size()));
            return std::nullopt;
        }
        drop(esc);

        const QByteArray afterEsc = m_buffer.mid(sizeof FrameStart);
        // No keyword is a prefix of another, so the first full match is the only one.
        const CommandInfo *matched = nullptr;
        bool mayStillMatch = false;
        for (const CommandInfo &command : Commands) {
            const QByteArray keyword(command.keyword);
            if (afterEsc.startsWith(keyword))
                matched = &command;
            else if (keyword.startsWith(afterEsc))
                mayStillMatch = true;
        }

        if (!matched) {
            if (mayStillMatch)
                return std::nullopt;
            drop(1);
            continue;
        }

        const int length = frameLength(*matched);
        if (m_buffer.size() < length)
            return std::nullopt;
        if (m_buffer.mid(length - FrameEndSize, FrameEndSize) != FrameEnd) {
            drop(1);
            continue;
        }

        CommandFrame frame;
        frame.code = matched->code;
        frame.length = length;
        frame.firstByteAt = m_readAt.front();
        int pos = int(sizeof FrameStart) + int(std::strlen(matched->keyword));
        if (matched->hasBlock)
            frame.block = quint8(m_buffer.at(pos++));
        if (matched->hasPayload) {
            frame.data = m_buffer.mid(pos, RecordSize);
            pos += RecordSize;
            frame.crc = quint16(quint8(m_buffer.at(pos)) | (quint8(m_buffer.at(pos + 1)) << 8));
        }
        drop(length);
        return frame;
    }
}

void CommandParser::clear()
{
    drop(int(m_buffer.size()));
}

void CommandParser::drop(int count)
{
    m_buffer.remove(0, count);
    m_readAt.erase(m_readAt.begin(), m_readAt.begin() + count);
}
