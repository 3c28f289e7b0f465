// SPDX-License-Identifier: Apache-2.0
#include "device_threads.h"

#include <QThread>

#include <algorithm>
#include <chrono>

DeviceThreads::~DeviceThreads()
{
    for (Run &run : m_runs) {
        run.result.wait();
        run.thread->wait();
    }
}

void DeviceThreads::start(const QString &port)
{
    // QThreads, because the serial port's notifiers need one. The run comes
    // back through a future, which also orders the thread's writes before the
    // reads of whoever takes it, in a way the thread sanitizer sees.
    auto promise = std::make_shared<std::promise<FinishedRun>>();
    Run run{port, promise->get_future(), nullptr};
    run.thread.reset(QThread::create([this, port, promise] {
        FinishedRun finished;
        finished.run.report.port = port;
        finished.run.exitCode = m_serve(port, finished.run.report);
        // The local time needs the time zone, which glibc keeps in data of
        // its own that threads must not look up at once (tzset).
        finished.finished = QDateTime::currentDateTimeUtc();
        promise->set_value(std::move(finished));
    }));
    run.thread->start();
    m_runs.push_back(std::move(run));
}

bool DeviceThreads::isServing(const QString &port) const
{
    for (const Run &run : m_runs) {
        if (run.port == port)
            return true;
    }
    return false;
}

QList<FinishedRun> DeviceThreads::takeFinished()
{
    QList<FinishedRun> finished;
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        if (it->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        finished.append(it->result.get());
        it->thread->wait();
        it = m_runs.erase(it);
    }
    std::stable_sort(finished.begin(), finished.end(),
                     [](const FinishedRun &a, const FinishedRun &b) { return a.finished < b.finished; });
    return finished;
}
