// SPDX-License-Identifier: Apache-2.0
#include "output_scheduler.h"

#include <algorithm>

void OutputScheduler::enqueue(const QByteArray &bytes, std::chrono::milliseconds pauseBefore,
                              SimClock::time_point now)
{
    if (bytes.isEmpty())
        return;
    m_pieces.push_back({bytes, pauseBefore});
    if (m_pieces.size() == 1)
        startFrontPiece(now + pauseBefore);
}

QByteArray OutputScheduler::due(SimClock::time_point now) const
{
    if (m_pieces.empty() || now < m_nextByteAt)
        return {};
    const QByteArray &bytes = m_pieces.front().bytes;
    qsizetype count = bytes.size() - m_sentOfFront;
    if (m_paced) {
        const auto bytesWhoseTimeHasCome = (now - m_nextByteAt) / LineByteTime + 1;
        count = std::min<qsizetype>(count, qsizetype(bytesWhoseTimeHasCome));
    }
    return bytes.mid(m_sentOfFront, count);
}

void OutputScheduler::markWritten(int count, SimClock::time_point now)
{
    if (m_pieces.empty() || count <= 0)
        return;
    m_sentOfFront += count;
    if (m_paced) {
        m_nextByteAt += lineTime(count);
        m_lineFreeAt = m_nextByteAt;
    } else {
        m_nextByteAt = now;
    }

    if (m_sentOfFront < m_pieces.front().bytes.size())
        return;
    m_pieces.pop_front();
    if (!m_pieces.empty()) {
        const SimClock::time_point finished = m_paced ? m_lineFreeAt : now;
        startFrontPiece(finished + m_pieces.front().pauseBefore);
    }
}

std::optional<SimClock::time_point> OutputScheduler::nextWriteAt() const
{
    if (m_pieces.empty())
        return std::nullopt;
    if (!m_paced)
        return m_nextByteAt;
    // Waking for every byte would mean thousands of wake-ups a second; a
    // chunk of a few bytes keeps each byte within about 2 ms of its time.
    const int PacedChunk = 8;
    const qsizetype remaining = m_pieces.front().bytes.size() - m_sentOfFront;
    return m_nextByteAt + lineTime(int(std::min<qsizetype>(remaining, PacedChunk)) - 1);
}

void OutputScheduler::clear()
{
    m_pieces.clear();
    m_sentOfFront = 0;
}

void OutputScheduler::startFrontPiece(SimClock::time_point readyAt)
{
    m_sentOfFront = 0;
    // A line that has been idle does not bank time: the run starts when the piece is ready.
    m_nextByteAt = m_paced ? std::max(readyAt, m_lineFreeAt) : readyAt;
}
