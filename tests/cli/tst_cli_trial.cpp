// SPDX-License-Identifier: Apache-2.0
// write --trial and reset --trial against simulated devices with CAN buses
// behind their channels, through the real serial stack: what is kept, what is
// rolled back and why, the backup, and the ends that leave a device unproven.
#include "cli_fixture.h"
#include "port_lock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
const QString Cli = QStringLiteral(ZELVAN_CLI_PATH);

// Commands a trial write sends before its trial starts: getsysinfo, the
// backup's read, one status reading, the write and its read-back.
const int BeforeTrial = 1 + 17 + 1 + 17 + 17;

CanConfig withWords(std::initializer_list<std::pair<int, quint32>> words)
{
    CanConfig cfg = factoryRecord();
    for (const auto &[channel, word] : words)
        cfg.set_bit_timing(channel, word);
    return cfg;
}

QByteArray fileWith(std::initializer_list<std::pair<int, quint32>> words)
{
    return fileOf(downloaded(withWords(words), FilterLists()));
}

constexpr quint32 Word250k = 0x001C0003;
constexpr quint32 Word500k = 0x001C0001;

CanConfig configOf(const QByteArray &record)
{
    CanConfig cfg;
    cfg.assign(record);
    return cfg;
}

QJsonObject jsonLineOf(const QByteArray &out, int line = 0)
{
    return QJsonDocument::fromJson(out.split('\n').value(line)).object();
}
}

class TestCliTrial : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<SimDevice>> sims;
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    SimDevice &sim(int i = 0) { return *sims.at(std::size_t(i)); }

    void startDevices(int count) { ::startDevices(sims, count, 1001); }

    QString backupFolder() const { return dir.filePath(QStringLiteral("backups")); }

    // Runs zelvan-cli with the test's own backup folder.
    CliRun run(const QStringList &arguments)
    {
        QProcess process;
        process.start(Cli, arguments);
        if (!process.waitForStarted(10000))
            return {};
        process.closeWriteChannel();
        return finishCli(process);
    }

    void verifyHolds(SimDevice &device, const CanConfig &cfg)
    {
        QCOMPARE(configOf(device.configRecord()).bit_timing(0), cfg.bit_timing(0));
        QCOMPARE(device.configRecord().toHex(), downloaded(cfg, FilterLists()).config.toHex());
    }

    void verifyPortReleased(int i = 0) { QVERIFY(!QFile::exists(serialLockFilePath(sim(i).slavePath()))); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(backupFolder()));
    }

    void init() { startDevices(1); }

    void cleanup() { sims.clear(); }

    void toleranceDecides_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<double>("busRate");
        QTest::addColumn<bool>("kept");
        // The rate gaps each word's oscillator tolerance allows (tst_bit_timing
        // works them out): 250 kbit/s +-1562.5 bit/s, 400 kbit/s +-2000,
        // 1 Mbit/s +-12500.
        QTest::newRow("250k, bus just inside above") << Word250k << 251562.0 << true;
        QTest::newRow("250k, bus just outside above") << Word250k << 251563.0 << false;
        QTest::newRow("250k, bus just inside below") << Word250k << 248438.0 << true;
        QTest::newRow("250k, bus just outside below") << Word250k << 248437.0 << false;
        QTest::newRow("400k, bus just inside") << quint32(0x007A0001) << 401999.0 << true;
        QTest::newRow("400k, bus just outside") << quint32(0x007A0001) << 402001.0 << false;
        QTest::newRow("1M, bus just inside") << quint32(0x00140001) << 1012499.0 << true;
        QTest::newRow("1M, bus just outside") << quint32(0x00140001) << 1012501.0 << false;
    }

    // A channel clear before the write: kept when the new bit timing keeps in
    // step with its bus, rolled back on the first ES when it does not.
    void toleranceDecides()
    {
        QFETCH(quint32, word);
        QFETCH(double, busRate);
        QFETCH(bool, kept);
        // Quiet until the write is under way, so that the channel is clear before it.
        sim().setTraffic(0);
        QVERIFY(sim().attachBus(1, busRate));
        const CanConfig before = factoryRecord();
        writeFile(path(QStringLiteral("new.json")), fileWith({{0, word}}));
        QProcess write;
        write.start(Cli, {"write", path("new.json"), "-p", sim().portPath(), "--trial", "1", "--backup", backupFolder()});
        QVERIFY(write.waitForStarted());
        QVERIFY(sim().waitForCommands(1 + 17 + 1 + 1, 20000));
        sim().setTraffic(1000);
        const CliRun result = finishCli(write);

        QCOMPARE(result.exitCode, kept ? 0 : 7);
        if (kept) {
            QVERIFY2(result.err.contains("kept the new configuration of the device with serial number 1001 on "),
                     result.err.constData());
            QCOMPARE(configOf(sim().configRecord()).bit_timing(0), word);
        } else {
            QVERIFY2(QRegularExpression(QStringLiteral("rolled back the device with serial number 1001 on .*: CH1 "
                                                       "showed ES [0-9.]+ s after the write \\(RxERR \\d+, TxERR \\d+\\); "
                                                       "the device holds its previous configuration again, verified\\n"))
                         .match(QString::fromUtf8(result.err))
                         .hasMatch(),
                     result.err.constData());
            verifyHolds(sim(), before);
        }
        verifyPortReleased();
    }

    void troubleOnTheBus_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QRegularExpression>("cause");
        QTest::addColumn<int>("leastTxErrors");
        // CH1's frames are forwarded onto CH2, whose bus runs at half its new rate.
        QTest::newRow("frames routed onto a mismatched channel")
            << QStringList() << "CH2" << QRegularExpression("^(ES|BS)$") << 96;
        QTest::newRow("--max-errors before the error-warning limit")
            << QStringList{"--max-errors", "20"} << "CH2" << QRegularExpression("^(RxERR|TxERR) \\d+$") << 0;
    }

    void troubleOnTheBus()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, channel);
        QFETCH(QRegularExpression, cause);
        QFETCH(int, leastTxErrors);
        sim().setTraffic(0);
        QVERIFY(sim().attachBus(1, 250000));
        QVERIFY(sim().attachBus(2, 250000));
        writeFile(path(QStringLiteral("new.json")), fileWith({{1, Word500k}}));
        QProcess write;
        write.start(Cli, QStringList{"write", "--json", path("new.json"), "-p", sim().portPath(), "--trial", "2",
                                     "--backup", backupFolder()} + options);
        QVERIFY(write.waitForStarted());
        QVERIFY(sim().waitForCommands(1 + 17 + 1 + 1, 20000));
        sim().setTraffic(1000);
        const CliRun result = finishCli(write);

        QCOMPARE(result.exitCode, 7);
        const QJsonObject line = jsonLineOf(result.out);
        QCOMPARE(line.value("result").toString(), QStringLiteral("rolled-back"));
        QCOMPARE(line.value("failed_step").toString(), QStringLiteral("trial"));
        const QJsonObject trigger = line.value("trial").toObject().value("trigger").toObject();
        QCOMPARE(trigger.value("channel").toString(), channel);
        QVERIFY2(cause.match(trigger.value("cause").toString()).hasMatch(), qPrintable(trigger.value("cause").toString()));
        QVERIFY(trigger.value("TxERR").toInt() >= leastTxErrors);
        QVERIFY(QFile::exists(line.value("trial").toObject().value("backup").toString()));
        verifyHolds(sim(), factoryRecord());
    }

    void channelInErrorBeforeTheWrite_data()
    {
        QTest::addColumn<bool>("keepsCounters");
        QTest::addColumn<quint32>("newWord");
        QTest::addColumn<bool>("kept");
        QTest::newRow("restarted controllers, still out of step") << false << Word500k << false;
        QTest::newRow("restarted controllers, put in step") << false << Word250k << true;
        QTest::newRow("kept counters, still out of step") << true << Word500k << false;
        QTest::newRow("kept counters, put in step") << true << Word250k << true;
    }

    // A channel in error before the write is judged by its counters rising,
    // whether the device restarts its controllers on a write or keeps them.
    void channelInErrorBeforeTheWrite()
    {
        QFETCH(bool, keepsCounters);
        QFETCH(quint32, newWord);
        QFETCH(bool, kept);
        sim().setConfigRecord(withWords({{0, Word500k}}).toByteArray());
        sim().setKeepsCountersOnWrite(keepsCounters);
        sim().setTraffic(100);
        QVERIFY(sim().attachBus(1, 250000));
        QTRY_VERIFY_WITH_TIMEOUT(sim().channelFlags(1) & 0x40, 5000);   // ES: in error before the write
        writeFile(path(QStringLiteral("new.json")), fileWith({{0, newWord}}));
        const CliRun result = run({"write", "--json", path("new.json"), "-p", sim().portPath(), "--trial", "1",
                                   "--backup", backupFolder()});

        QCOMPARE(result.exitCode, kept ? 0 : 7);
        const QJsonObject line = jsonLineOf(result.out);
        QCOMPARE(line.value("result").toString(), kept ? QStringLiteral("kept") : QStringLiteral("rolled-back"));
        const QJsonValue trigger = line.value("trial").toObject().value("trigger");
        if (kept) {
            QVERIFY(trigger.isNull());
            QCOMPARE(configOf(sim().configRecord()).bit_timing(0), newWord);
        } else {
            QVERIFY2(QRegularExpression("^(RxERR|TxERR) rose by \\d+$").match(trigger.toObject().value("cause").toString()).hasMatch(),
                     qPrintable(trigger.toObject().value("cause").toString()));
            QCOMPARE(configOf(sim().configRecord()).bit_timing(0), Word500k);
        }
    }

    void deviceFailsDuringTheTrial_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("message");
        QTest::newRow("the rollback is not acknowledged") << "no acknowledgement" << "rollback failed: ";
        QTest::newRow("the device vanishes") << "vanish" << "could not be read";
    }

    // Any end that leaves the device unproven names the backup and the
    // command that writes it back; that command does.
    void deviceFailsDuringTheTrial()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        sim().setTraffic(0);
        QVERIFY(sim().attachBus(1, 250000));
        writeFile(path(QStringLiteral("new.json")), fileWith({{0, Word500k}}));
        const QString backup = path(QStringLiteral("device.json"));
        QFile::remove(backup);
        QProcess write;
        write.start(Cli, {"write", path("new.json"), "-p", sim().portPath(), "--trial", "5", "--backup", backup});
        QVERIFY(write.waitForStarted());
        QVERIFY(sim().waitForCommands(BeforeTrial + 1, 20000));
        if (trouble == QLatin1String("vanish")) {
            sim().vanishNow();
        } else {
            sim().changeFaults([](SimFaults &f) { f.noAckFromBlock = 1; });
            sim().setTraffic(100);
        }
        const CliRun result = finishCli(write);

        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
        const QString hint = QStringLiteral("the previous configuration is saved in %1; to write it back: zelvan-cli "
                                            "write %1 --port %2").arg(backup, sim().portPath());
        QVERIFY2(result.err.contains(hint.toUtf8()), result.err.constData());

        // The hint's command puts the device back.
        if (trouble == QLatin1String("vanish"))
            QVERIFY(sim().revive());
        sim().clearFaults();
        const CliRun restore = run({"write", backup, "--port", sim().portPath()});
        QCOMPARE(restore.exitCode, 0);
        verifyHolds(sim(), factoryRecord());
        const CliRun diff = run({"diff", backup, "--port", sim().portPath()});
        QCOMPARE(diff.exitCode, 0);
    }

    // Three devices at once: each trialled on its own, each with its line.
    void threeDevicesAtOnce()
    {
        startDevices(3);
        for (auto &device : sims) {
            device->setTraffic(0);
            QVERIFY(device->attachBus(1, 250000));
        }
        QVERIFY(sim(1).attachBus(2, 125000));            // out of step with the file's CH2
        sim(2).changeFaults([](SimFaults &f) { f.noAckFromBlock = 5; });
        writeFile(path(QStringLiteral("new.json")), fileWith({{1, Word250k}}));
        QProcess write;
        write.start(Cli, {"write", "--json", path("new.json"), "-p", sim(0).portPath(), "-p", sim(1).portPath(), "-p",
                          sim(2).portPath(), "--trial", "1", "--backup", backupFolder()});
        QVERIFY(write.waitForStarted());
        QVERIFY(sim(0).waitForCommands(1 + 17 + 1 + 1, 20000));
        QVERIFY(sim(1).waitForCommands(1 + 17 + 1 + 1, 20000));
        for (auto &device : sims)
            device->setTraffic(1000);
        const CliRun result = finishCli(write);

        QCOMPARE(result.exitCode, 1);   // a failure is worst
        const struct { const char *result; QJsonValue step; } expected[] = {
            {"kept", QJsonValue()}, {"rolled-back", QStringLiteral("trial")}, {"failed", QStringLiteral("write-block-5")}};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject line = jsonLineOf(result.out, i);
            QCOMPARE(line.value("port").toString(), sim(i).portPath());
            QCOMPARE(line.value("result").toString(), QLatin1String(expected[i].result));
            QCOMPARE(line.value("failed_step"), expected[i].step);
            QCOMPARE(line.contains("trial"), i < 2);
        }
        QCOMPARE(jsonLineOf(result.out, 1).value("trial").toObject().value("trigger").toObject().value("channel").toString(),
                 QStringLiteral("CH2"));
        QVERIFY2(result.err.contains(sim(2).portPath().toUtf8() + ": the previous configuration is saved in "),
                 result.err.constData());
    }

    void stopSignalDuringTheTrial_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
    }

    // The new configuration was not proven: it is rolled back, then the tool
    // ends as a signal ends it.
    void stopSignalDuringTheTrial()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        writeFile(path(QStringLiteral("new.json")), fileWith({{0, Word500k}}));
        QProcess write;
        write.start(Cli, {"write", path("new.json"), "-p", sim().portPath(), "--trial", "60", "--backup", backupFolder()});
        QVERIFY(write.waitForStarted());
        QVERIFY(sim().waitForCommands(BeforeTrial + 2, 20000));
        const CliRun result = stopWith(write, signal);

        QCOMPARE(result.exitCode, 128 + signal);
        QVERIFY2(result.err.contains(QStringLiteral("interrupted by %1 ").arg(name).toUtf8()), result.err.constData());
        QVERIFY2(result.err.contains("the device holds its previous configuration again, verified"), result.err.constData());
        verifyHolds(sim(), factoryRecord());
        verifyPortReleased();
    }

    // A second signal stops the rollback at once and says where the backup is.
    void secondSignalStopsTheRollback()
    {
        writeFile(path(QStringLiteral("new.json")), fileWith({{0, Word500k}}));
        const QString backup = path(QStringLiteral("stopped.json"));
        QProcess write;
        write.start(Cli, {"write", path("new.json"), "-p", sim().portPath(), "--trial", "60", "--backup", backup});
        QVERIFY(write.waitForStarted());
        QVERIFY(sim().waitForCommands(BeforeTrial + 2, 20000));
        // The rollback's blocks come slowly.
        sim().changeFaults([](SimFaults &f) {
            f.split = {CmdSetCfs};
            f.splitPieces = 2;
            f.splitPauseMs = 300;
        });
        sim().clearCommandLog();
        QCOMPARE(::kill(pid_t(write.processId()), SIGINT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(sim().commandNames().contains(QStringLiteral("setcfs2")), 10000);
        const CliRun result = stopWith(write, SIGTERM);

        QCOMPARE(result.exitCode, 128 + SIGINT);
        QVERIFY2(result.err.contains("rollback failed: interrupted by SIGINT"), result.err.constData());
        QVERIFY2(result.err.contains(QStringLiteral("the previous configuration is saved in %1").arg(backup).toUtf8()),
                 result.err.constData());
        QVERIFY(!sim().commandNames().contains(QStringLiteral("setcfg")));
        verifyPortReleased();
    }

    // The backup is a configuration file of what the device held, named by
    // serial number and time in the default folder, and a plain write of it
    // puts the device back.
    void backupInTheDefaultFolder()
    {
        QTemporaryDir state;
        QProcess write;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        write.setProcessEnvironment(env);
        writeFile(path(QStringLiteral("new.json")), fileWith({{2, Word500k}}));
        const CanConfig before = withWords({{2, 0x001C0005}});
        sim().setConfigRecord(before.toByteArray());
        write.start(Cli, {"write", path("new.json"), "-p", sim().portPath(), "--trial", "1"});
        QVERIFY(write.waitForStarted());
        const CliRun result = finishCli(write);
        QCOMPARE(result.exitCode, 0);

        const QStringList saved = QDir(state.filePath(QStringLiteral("zelvan/backups"))).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY2(QRegularExpression("^1001-\\d{8}T\\d{6}Z\\.json$").match(saved.first()).hasMatch(), qPrintable(saved.first()));
        const QString backup = state.filePath(QStringLiteral("zelvan/backups/") + saved.first());
        QVERIFY2(result.err.contains(QStringLiteral("saved the configuration of the device with serial number 1001 on "
                                                    "%1 in %2").arg(sim().portPath(), backup).toUtf8()),
                 result.err.constData());
        QCOMPARE(configOf(sim().configRecord()).bit_timing(2), Word500k);
        QCOMPARE(run({"write", backup, "-p", sim().portPath()}).exitCode, 0);
        QCOMPARE(configOf(sim().configRecord()).bit_timing(2), quint32(0x001C0005));
    }

    // reset --trial: the factory settings on the bus, rolled back like a write.
    void resetOnTrial()
    {
        const CanConfig before = withWords({{0, Word500k}});
        sim().setConfigRecord(before.toByteArray());
        sim().setTraffic(0);
        QVERIFY(sim().attachBus(1, 500000));   // the factory 250 kbit/s is out of step
        QProcess reset;
        reset.start(Cli, {"reset", "--yes", "-p", sim().portPath(), "--trial", "2", "--backup", backupFolder()});
        QVERIFY(reset.waitForStarted());
        QVERIFY(sim().waitForCommands(1 + 17 + 1 + 1, 20000));
        sim().setTraffic(1000);
        const CliRun result = finishCli(reset);
        QCOMPARE(result.exitCode, 7);
        QVERIFY2(result.err.contains("CH1 showed ES"), result.err.constData());
        QCOMPARE(configOf(sim().configRecord()).bit_timing(0), Word500k);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("--max-errors without --trial")
            << QStringList{"write", "FILE", "-p", "PORT", "--max-errors", "5"} << "write: --max-errors needs --trial";
        QTest::newRow("--backup without --trial")
            << QStringList{"reset", "--yes", "-p", "PORT", "--backup", "x"} << "reset: --backup needs --trial";
        QTest::newRow("--trial 0") << QStringList{"write", "FILE", "-p", "PORT", "--trial", "0"}
                                   << "--trial takes a whole number of seconds from 1 to 3600, not \"0\"";
        QTest::newRow("--trial 1.5") << QStringList{"write", "FILE", "-p", "PORT", "--trial", "1.5"}
                                     << "--trial takes a whole number of seconds from 1 to 3600";
        QTest::newRow("--max-errors 256")
            << QStringList{"write", "FILE", "-p", "PORT", "--trial", "1", "--max-errors", "256"}
            << "--max-errors takes a number of errors from 1 to 255";
        QTest::newRow("a backup file for several ports")
            << QStringList{"write", "FILE", "-p", "PORT", "-p", "OTHER", "--trial", "1", "--backup", "FILE"}
            << "with several devices, --backup names a folder";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        writeFile(path(QStringLiteral("new.json")), fileWith({}));
        arguments.replaceInStrings(QStringLiteral("FILE"), path("new.json"));
        arguments.replaceInStrings(QStringLiteral("OTHER"), path("other-port"));
        arguments.replaceInStrings(QStringLiteral("PORT"), sim().portPath());
        verifyUsageError(run(arguments), message);
        QVERIFY(!sim().waitForCommands(1, 200));
    }
};

QTEST_GUILESS_MAIN(TestCliTrial)
#include "tst_cli_trial.moc"
