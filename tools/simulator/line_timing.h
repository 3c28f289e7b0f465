// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>

using SimClock = std::chrono::steady_clock;

// One byte on a 38400 bit/s 8N1 line: start bit, 8 data bits, stop bit.
constexpr std::chrono::nanoseconds LineByteTime{1'000'000'000LL * 10 / 38400};

inline std::chrono::nanoseconds lineTime(int bytes)
{
    return LineByteTime * bytes;
}
