// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "line_timing.h"

#include <QByteArray>
#include <deque>
#include <optional>

// Decides when each byte the device sends may go out. Output is a queue of
// pieces, each with a pause that follows the end of the piece before it.
// Paced, byte i of a run goes out no earlier than the run's start plus
// i byte times of a 38400 bit/s line; unpaced, bytes go out as soon as
// their piece is ready.
class OutputScheduler
{
public:
    void setPaced(bool paced) { m_paced = paced; }

    void enqueue(const QByteArray &bytes, std::chrono::milliseconds pauseBefore,
                 SimClock::time_point now);

    // The bytes that may be written at `now`, all from the current piece.
    QByteArray due(SimClock::time_point now) const;
    // Records that the first `count` bytes of due() have been written.
    void markWritten(int count, SimClock::time_point now);

    // When it is next worth writing: unpaced, when the front piece is ready;
    // paced, when a small chunk of it has come due. Nothing when idle.
    std::optional<SimClock::time_point> nextWriteAt() const;
    bool isIdle() const { return m_pieces.empty(); }
    void clear();

private:
    struct Piece
    {
        QByteArray bytes;
        std::chrono::milliseconds pauseBefore;
    };

    void startFrontPiece(SimClock::time_point readyAt);

    bool m_paced = false;
    std::deque<Piece> m_pieces;
    int m_sentOfFront = 0;
    SimClock::time_point m_nextByteAt;   // earliest time for the next byte of the front piece
    SimClock::time_point m_lineFreeAt;   // paced: when the last byte sent has left the line
};
