// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "device_session.h"
#include "use_step.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <memory>

class SimDevice;
class WindowDriver;
class QWidget;

// A user at the real main window, and a device that changes its behaviour
// between and during the user's steps. Each step is one thing the window
// lets the user do at that moment; after each step the rules every use must
// keep are checked: no Qt warning, at most one message box at a time and
// none from the automatic refresh, the device's records changed only by a
// download or a factory reset (and equal to the window's after a download
// it reported as successful), the port's lock held exactly while a link is
// open, and the step done within stepBoundMs(). A "heal" step brings the
// device back healthy, chooses its port and checks that the window then
// shows exactly what the device holds.
class RandomUser
{
public:
    // What broke, at which step.
    struct Outcome
    {
        UseSteps steps;     // the steps run, the failing one last
        int failedAt = -1;
        QString rule;       // which rule, in a few words
        QString detail;
        bool failed() const { return failedAt >= 0; }
    };

    explicit RandomUser(WindowDriver &driver);
    ~RandomUser();
    RandomUser(const RandomUser &) = delete;
    RandomUser &operator=(const RandomUser &) = delete;

    // Starts the device and a second one that another program holds, and
    // lists them with a port that does not exist. Once per process.
    bool setUp(QString *error);

    // The reply wait the window's link uses in these runs.
    void setLimits(const DeviceSession::Limits &limits) { m_limits = limits; }
    SessionOptions sessionOptions() const
    {
        SessionOptions options;
        options.limits = m_limits;
        return options;
    }
    // The longest a step may take, and why (see the definition).
    qint64 stepBoundMs() const;

    // `steps` steps chosen at random from `seed`, then the end check; stops
    // early at the first broken rule or when `maxMs` have passed.
    Outcome run(quint64 seed, int steps, qint64 maxMs);
    // The same steps again from a fresh start; steps not possible at their
    // turn are passed over.
    Outcome replay(const UseSteps &steps);

    int stepsDone() const { return m_stepsDone; }
    int stepsSkipped() const { return m_stepsSkipped; }
    qint64 slowestStepMs() const { return m_slowestMs; }
    QString slowestStep() const { return m_slowestStep; }

private:
    enum class Done { Skipped, Ran };

    SimDevice &sim();
    DeviceSession &session();
    template <typename T>
    T *widget(const char *name) const;

    void begin();
    bool step(const UseStep &step, Outcome *outcome);
    bool finish(Outcome *outcome);
    UseStep next(QRandomGenerator &rng);
    QString randomFault(QRandomGenerator &rng) const;

    Done act(const UseStep &step);
    Done choosePort(const QString &which);
    Done editCell(const UseStep &step, bool commit);
    Done commitEditor();
    Done setFault(const UseStep &step);
    Done heal();
    void answerDialogs();

    QString checkAfter(const UseStep &step, qint64 elapsedMs);
    QString checkDevice(const UseStep &step);
    QString checkLocks();
    QString windowShowsDevice();
    QStringList lockFilesOfOurs() const;

    WindowDriver &m_driver;
    std::unique_ptr<SimDevice> m_held;
    int m_heldFd = -1;
    QString m_heldPath;
    QString m_gonePath;
    QString m_importPath;
    QString m_importAnswer;
    DeviceSession::Limits m_limits;

    QByteArray m_deviceConfig;
    QByteArray m_deviceImage;
    // What the last download or reset sent, which may land after the step
    // that sent it gave up waiting.
    QByteArray m_sentConfig;
    QByteArray m_sentImage;
    QElapsedTimer m_sinceWrites;
    QPointer<QWidget> m_editor;
    bool m_lateAcks = false;   // a write's answer is followed by another after a pause
    int m_openBoxesAtOnce = 0;

    int m_stepsDone = 0;
    int m_stepsSkipped = 0;
    qint64 m_slowestMs = 0;
    QString m_slowestStep;
};
