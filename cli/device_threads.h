// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "parallel_run.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>

#include <future>
#include <memory>
#include <vector>

// One device's run, handed back when it has finished.
struct FinishedRun
{
    DeviceRun run;
    QDateTime finished;   // in UTC
};

// Devices served at once, each on a thread of its own as serveEachPort does,
// but started one by one as they come, and each run handed back as soon as
// it has finished rather than when all have.
class DeviceThreads
{
public:
    explicit DeviceThreads(ServeDevice serve) : m_serve(std::move(serve)) {}
    // Waits for the runs under way.
    ~DeviceThreads();
    DeviceThreads(const DeviceThreads &) = delete;
    DeviceThreads &operator=(const DeviceThreads &) = delete;

    // Runs `serve` for the port on a new thread.
    void start(const QString &port);
    int running() const { return int(m_runs.size()); }
    bool isServing(const QString &port) const;
    // The runs that have finished since the last call, in the order they
    // finished.
    QList<FinishedRun> takeFinished();

private:
    struct Run
    {
        QString port;
        std::future<FinishedRun> result;
        std::unique_ptr<QThread> thread;
    };

    const ServeDevice m_serve;
    std::vector<Run> m_runs;
};
