// SPDX-License-Identifier: Apache-2.0
#include "stop_on_signal.h"
#include "stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

void quitOnStopSignal()
{
    if (!StopSignals::install())
        return;
    auto *notifier = new QSocketNotifier(StopSignals::wakeDescriptor(), QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        // The pipe stays readable; one activation is enough.
        notifier->setEnabled(false);
        QCoreApplication::exit(StopSignals::exitCode());
    });
}
