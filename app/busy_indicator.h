// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

// Shows, while a blocking device routine runs, the busy cursor and a step
// counter with a bar in the status bar, painted at once at every step (the
// event loop does not run meanwhile). Everything goes away with the object.
class BusyIndicator
{
public:
    explicit BusyIndicator(QStatusBar *statusBar);
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator &) = delete;
    BusyIndicator &operator=(const BusyIndicator &) = delete;

    void step(const QString &text, int index, int total);

private:
    QStatusBar *m_statusBar;
    QLabel *m_label;
    QProgressBar *m_bar;
};
