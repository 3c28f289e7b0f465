// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "invocation.h"

#include <QString>

// `zelvan-cli bit-timing`: the arguments as given; they are checked as it runs.
struct BitTimingRequest
{
    QString word;          // a word to decode, or empty
    QString bitRate;       // --bitrate: a rate to search for, or empty
    QString samplePoint;   // --sample-point, or empty for the recommended one
    QString sjw;           // --sjw, or empty for 1
    QString limit;         // --limit, or empty for the default
};

// Decodes the word, or lists the words for the bit rate; returns the exit code.
int runBitTiming(const Invocation &invocation);
