// SPDX-License-Identifier: Apache-2.0
// The window under random use: seeded runs of user steps interleaved with
// device faults, every rule checked after every step. A broken rule prints
// the seed and the shortest sequence of steps that still breaks it; such a
// sequence, once mended, is kept as a row of foundFaults.
//
// ZELVAN_RANDOM_SEED=<seed> ZELVAN_RANDOM_SECONDS=<s> runs one long run
// instead of the bounded ones (scripts/fuzz.sh does); ZELVAN_RANDOM_STEPS
// sets the steps of each bounded run; ZELVAN_RANDOM_REPLAY="<steps>" replays
// a printed sequence as a row of foundFaults.
#include "random_user.h"
#include "step_shrinker.h"
#include "window_driver.h"

#include <QtTest>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int StepsPerSeed = 300;   // the sanitizers make each step about twice as slow
#else
constexpr int StepsPerSeed = 500;
#endif
constexpr qint64 ShrinkBudgetMs = 240'000;

// The reply wait of these runs: 100 ms of silence instead of a second, so
// that thousands of steps fit in a minute. The faults keep their pauses
// under it, so that a slow or split reply still counts as an answer.
DeviceSession::Limits testLimits()
{
    DeviceSession::Limits limits;
    if (qEnvironmentVariableIntValue("ZELVAN_RANDOM_DEVICE_LIMITS"))
        return limits;
    limits.pollMs = 5;
    limits.silentPolls = 20;
    limits.maxWaitMs = 1000;
    return limits;
}
}

class TestRandomUse : public QObject
{
    Q_OBJECT

private:
    WindowDriver driver;
    std::unique_ptr<RandomUser> user;

    // Shrinks the failing steps against replays that break the same rule and
    // fails the test with the seed and the shortest sequence found.
    void failWithShortestSteps(const QString &run, const RandomUser::Outcome &outcome)
    {
        const QString rule = outcome.rule;
        // Said at once, so that a run stopped while shrinking still tells it.
        qInfo("%s: step %d broke a rule: %s; shrinking %lld steps", qPrintable(run), outcome.failedAt + 1,
              qPrintable(outcome.detail), qint64(outcome.steps.size()));
        const bool replays = user->replay(outcome.steps).rule == rule;
        UseSteps shortest = outcome.steps;
        if (replays) {
            shortest = shrinkSteps(
                outcome.steps, [&](const UseSteps &steps) { return user->replay(steps).rule == rule; }, ShrinkBudgetMs);
        }
        const RandomUser::Outcome last = user->replay(shortest);
        QFAIL(qPrintable(QStringLiteral("%1: step %2 broke a rule\n  %3\n  %4 steps%5:\n  %6\n  last replay: %7")
                             .arg(run)
                             .arg(outcome.failedAt + 1)
                             .arg(outcome.detail)
                             .arg(shortest.size())
                             .arg(replays ? QStringLiteral(" after shrinking")
                                          : QStringLiteral(" (a replay did not break it again, so not shrunk)"))
                             .arg(stepsText(shortest), last.failed() ? last.detail : QStringLiteral("passed"))));
    }

private slots:
    void initTestCase()
    {
        user = std::make_unique<RandomUser>(driver);
        QString error;
        QVERIFY2(user->setUp(&error), qPrintable(error));
        user->setLimits(testLimits());
        qInfo("a step may take at most %lld ms", user->stepBoundMs());
    }

    void cleanupTestCase()
    {
        if (user) {
            qInfo("%d steps done, %d passed over as not possible at their turn; slowest %lld ms (%s)", user->stepsDone(),
                  user->stepsSkipped(), user->slowestStepMs(), qPrintable(user->slowestStep()));
        }
    }

    void seededRuns_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<qint64>("maxMs");
        const QByteArray seed = qgetenv("ZELVAN_RANDOM_SEED");
        if (!seed.isEmpty()) {
            const qint64 seconds = qEnvironmentVariableIsSet("ZELVAN_RANDOM_SECONDS")
                ? qEnvironmentVariableIntValue("ZELVAN_RANDOM_SECONDS") : 600;
            QTest::newRow(seed.constData()) << seed.toULongLong() << std::numeric_limits<int>::max() << seconds * 1000;
            return;
        }
        const int steps = qEnvironmentVariableIsSet("ZELVAN_RANDOM_STEPS") ? qEnvironmentVariableIntValue("ZELVAN_RANDOM_STEPS")
                                                                           : StepsPerSeed;
        for (quint64 s : {1u, 2u, 3u, 4u, 5u})
            QTest::addRow("seed %llu", s) << s << steps << qint64(120'000);
    }

    void seededRuns()
    {
        QFETCH(quint64, seed);
        QFETCH(int, steps);
        QFETCH(qint64, maxMs);
        QElapsedTimer clock;
        clock.start();
        const RandomUser::Outcome outcome = user->run(seed, steps, maxMs);
        qInfo("seed %llu: %lld steps in %lld ms", seed, qint64(outcome.steps.size()), clock.elapsed());
        if (outcome.failed())
            failWithShortestSteps(QStringLiteral("seed %1").arg(seed), outcome);
    }

    // Sequences the random runs found, each kept once its fault was mended.
    void foundFaults_data()
    {
        QTest::addColumn<QString>("steps");
        if (qEnvironmentVariableIsSet("ZELVAN_RANDOM_REPLAY"))
            QTest::newRow("replay") << qEnvironmentVariable("ZELVAN_RANDOM_REPLAY");
        QTest::newRow("healthy connection") << QStringLiteral("port sim; heal");
        // The second acknowledgement of the last block was still waiting when
        // the record went out, and passed for the record's.
        QTest::newRow("block acknowledged twice, record refused")
            << QStringLiteral("port sim; word 1 '1234'; fault doubled 0 setcfs; fault +limit 16 setcfs,setcfg; download");
        QTest::newRow("stray acknowledgement, record refused")
            << QStringLiteral("port sim; word 1 '1234'; fault stray 0 setcfs; fault +limit 16 setcfs,setcfg; download");
        QTest::newRow("every answer twice")
            << QStringLiteral("port sim; fault doubled 0 all; delete 0 12; download");
        // A reply whose word is the preset the row already shows leaves the
        // line edit as it was, with what was typed into it after the last
        // connection enabled it.
        QTest::newRow("word typed under a preset, then reconnected")
            << QStringLiteral("port sim; heal; word 3 '522'; heal");
        // The refresh's second answer, 30 ms after the first, was still on its
        // way when the device was healed and its port chosen again.
        QTest::newRow("answers doubled after a pause, then healed at once")
            << QStringLiteral("fault doubled 30 all; port sim; refresh; heal");
    }

    void foundFaults()
    {
        QFETCH(QString, steps);
        const RandomUser::Outcome outcome = user->replay(parseSteps(steps));
        QVERIFY2(!outcome.failed(), qPrintable(QStringLiteral("step %1 (%2): %3")
                                                   .arg(outcome.failedAt + 1)
                                                   .arg(outcome.steps.value(outcome.failedAt).text(), outcome.detail)));
    }
};

QTEST_MAIN(TestRandomUse)
#include "tst_random_use.moc"
