// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_threads.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One device's line in a station's run, for standard output and the report.
struct StationLine
{
    QDateTime time;              // when the device finished
    QString file;                // the configuration file written
    QString port;
    QString serial;              // empty until the device has identified itself
    QString fingerprint;         // read back after the write; empty when nothing was
    QString fingerprintSha256;
    QString result;              // ok, mismatch or failed
    QString step;                // where it stopped; empty for none
    bool seenBefore = false;     // a device with this serial number has a line already
    QStringList messages;        // its errors and warnings

    // TIME PORT SERIAL FINGERPRINT RESULT STEP SEEN, separated by tabs; "-"
    // for an empty field, SEEN "seen-before" or "-".
    QByteArray text() const;
    // {"time", "file", "port", "serial_no", "fingerprint", "fingerprint_sha256",
    //  "result", "failed_step", "seen_before", "messages"}, null for what is unknown.
    QByteArray json() const;
};

StationLine stationLine(const FinishedRun &finished, const QString &file, const SummaryStyle &style, bool seenBefore);
