// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QVector>

// A channel's bit-timing word is its CAN controller's timing register,
// clocked at 16 MHz:
//
//   bits  0-9   BRP    prescaler - 1
//   bits 14-15  SJW    resynchronisation jump width - 1, in time quanta
//   bits 16-19  TSEG1  time segment 1 - 1, in time quanta
//   bits 20-22  TSEG2  time segment 2 - 1, in time quanta
//   bit  23     SAM    1: the bus is sampled three times per bit
//
// A time quantum lasts prescaler / 16 MHz; a bit is one synchronisation
// quantum, TSEG1 and TSEG2; the sample point lies at the end of TSEG1.
namespace BitTiming {
inline constexpr double CanClockHz = 16'000'000.0;

struct Field
{
    int shift;
    int width;
    constexpr quint32 mask() const { return ((quint32(1) << width) - 1) << shift; }
    constexpr int get(quint32 word) const { return int((word & mask()) >> shift); }
    constexpr quint32 put(int value) const { return (quint32(value) << shift) & mask(); }
};
inline constexpr Field Brp{0, 10};
inline constexpr Field Sjw{14, 2};
inline constexpr Field Tseg1{16, 4};
inline constexpr Field Tseg2{20, 3};
inline constexpr Field TripleSampling{23, 1};
inline constexpr quint32 UsedBits = Brp.mask() | Sjw.mask() | Tseg1.mask() | Tseg2.mask() | TripleSampling.mask();

// What a channel holds before anything was written to it.
inline constexpr quint32 NotSet = 0xFFFFFFFF;
// CAN allows 8 to 25 time quanta per bit, and at most 1 Mbit/s.
inline constexpr int MinQuanta = 8;
inline constexpr int MaxQuanta = 25;
inline constexpr double MaxBitRate = 1'000'000.0;
// The search lists words whose rate is at most this far off (0.5 %).
inline constexpr double MaxRateError = 0.005;
}

// The fields of a bit-timing word, as lengths rather than register values.
struct BitTimingFields
{
    int prescaler = 1;   // 1..1024
    int sjw = 1;         // time quanta, 1..4
    int tseg1 = 1;       // time quanta, 1..16
    int tseg2 = 1;       // time quanta, 1..8
    bool tripleSampling = false;

    static BitTimingFields of(quint32 word);
    quint32 word() const;

    int quanta() const { return 1 + tseg1 + tseg2; }
    double bitRate() const { return BitTiming::CanClockHz / (double(prescaler) * quanta()); }
    // Percent of the bit before the sample point.
    double samplePoint() const { return 100.0 * (1 + tseg1) / quanta(); }
    double quantumNs() const { return 1e9 * prescaler / BitTiming::CanClockHz; }
};

// Why the word cannot be a channel's bit timing, in one sentence; empty when it can.
QString bitTimingProblem(quint32 word);

// A bit rate in bit/s as people read it: "250000", "83333.33".
QString bitRateText(double bitRate);

// The sample point CAN in Automation recommends: 87.5 % up to 500 kbit/s,
// 80 % up to 800 kbit/s, 75 % above.
double recommendedSamplePoint(double bitRate);

// One word the search found.
struct BitTimingCandidate
{
    BitTimingFields fields;
    double rateError = 0;            // |rate - wanted| / wanted
    double samplePointDistance = 0;  // |sample point - wanted|, in percentage points
    // The rate rounds to the wanted one (less than 0.5 bit/s off) and the
    // sample point is the wanted one to the tenth of a percent.
    bool exact = false;
};

// The valid words with the given SJW whose rate is within MaxRateError of
// `bitRate`, single sampling: smallest rate error first, then closest sample
// point, then more quanta per bit (finer resynchronisation). Empty when none.
QVector<BitTimingCandidate> searchBitTimings(double bitRate, double samplePoint, int sjw = 1);

// The preset (choice index 1..14) whose word runs at `bitRate`, less than
// 1 bit/s off (so 666666 and 666667 both name "666 Kbps"); 0 when none does.
int bitRatePresetIndexOfRate(double bitRate);
