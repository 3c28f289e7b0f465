// SPDX-License-Identifier: Apache-2.0
// zelvan-cli and the serial port on a real machine, run as a script runs it:
// the ports it lists, why a port does not open (also as another user), a
// device unplugged while watched, and signals in the middle of a transfer or
// while the tool waits for its input or for the reader of its output.
#include "cli_fixture.h"
#include "device_session.h"
#include "product_model.h"
#include "port_lock.h"
#include "port_trouble.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString Cli = QStringLiteral(ZELVAN_CLI_PATH);

// As runCli, optionally as the unprivileged user.
CliRun runCliAs(const QStringList &arguments, bool asNobody)
{
    QStringList command = asNobody ? PortTrouble::asNobody(Cli, arguments) : QStringList{Cli} + arguments;
    QProcess process;
    process.start(command.takeFirst(), command);
    if (!process.waitForStarted(10000))
        return {};
    process.closeWriteChannel();
    return finishCli(process);
}

}

class TestCliPort : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimDevice> sim;
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        sim = std::make_unique<SimDevice>();
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    void cleanup() { sim.reset(); }

    void portsAsTextAndJson()
    {
        const CliRun text = runCli({"ports"});
        QCOMPARE(text.exitCode, 0);
        const CliRun json = runCli({"ports", "--json"});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(json.err, QByteArray());
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray ports = document.object().value(QStringLiteral("ports")).toArray();
        QVERIFY(document.object().value(QStringLiteral("ports")).isArray());
        // The same ports both ways, each with every field.
        QStringList textNames;
        for (const QString &line : QString::fromUtf8(text.out).split('\n')) {
            if (!line.isEmpty() && !line.startsWith(' '))
                textNames << line;
        }
        QStringList jsonNames;
        for (const QJsonValue &port : ports) {
            const QJsonObject object = port.toObject();
            for (const char *key : {"name", "path", "description", "manufacturer", "serial_number", "vendor_product", "by_id"})
                QVERIFY2(object.contains(QLatin1String(key)), key);
            QVERIFY(object.value(QStringLiteral("by_id")).isArray());
            jsonNames << object.value(QStringLiteral("name")).toString();
        }
        QCOMPARE(textNames, jsonNames);
        if (ports.isEmpty())
            QCOMPARE(text.err, QByteArray("zelvan-cli: warning: no serial ports found\n"));
    }

    void portsTakesNoPort()
    {
        const CliRun run = runCli({"ports", "-p", sim->portPath()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("ports: Unknown option"), run.err.constData());
    }

    void portThatDoesNotOpen_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such port") << "none" << "cannot open port %1: there is no such port (any longer); check that the device is plugged in\n";
        QTest::newRow("unplugged") << "gone" << "cannot open port %1: there is no such port (any longer); check that the device is plugged in\n";
        QTest::newRow("in use under another name") << "busy" << "cannot open port %1: %2 is using it\n";
        QTest::newRow("locked with flock") << "flock" << "cannot open port %1: another program is using it\n";
        QTest::newRow("permission denied, group dialout") << "permission"
            << "cannot open port %1: this user may not open it; it belongs to the group dialout: join that group "
               "with \"sudo usermod -aG dialout $USER\", then log out and log in again\n";
        QTest::newRow("permission denied, another user's terminal") << "terminal"
            << "cannot open port %1: this user may not open it: it belongs to the user daemon, and its group tty "
               "may not open it either\n";
        QTest::newRow("stale lock file") << "stale"
            << "cannot open port %1: it is locked by %2, a lock file left behind by a program that has ended, "
               "which this user may not remove; remove it (e.g. sudo rm %2) and try again\n";
    }

    void portThatDoesNotOpen()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        QString port = sim->slavePath();
        QString lockFile;
        QString holder;
        bool asNobody = false;
        DeviceSession otherProgram;
        int lockedFd = -1;
        if (trouble == QLatin1String("none")) {
            port = path("no-such-port");
        } else if (trouble == QLatin1String("gone")) {
            sim->vanishNow();
        } else if (trouble == QLatin1String("busy")) {
            // Another instance opened the device by a link to it.
            QVERIFY(QFile::link(sim->slavePath(), path("by-link")));
            QVERIFY(otherProgram.openLink(path("by-link")));
            holder = QStringLiteral("%1 (PID %2)")
                         .arg(QFileInfo(QCoreApplication::arguments().constFirst()).fileName())
                         .arg(QCoreApplication::applicationPid());
        } else if (trouble == QLatin1String("flock")) {
            lockedFd = ::open(QFile::encodeName(sim->slavePath()).constData(), O_RDWR | O_NOCTTY);
            QVERIFY(lockedFd >= 0 && ::flock(lockedFd, LOCK_EX) == 0);
        } else if (trouble == QLatin1String("permission") || trouble == QLatin1String("terminal")) {
            if (!PortTrouble::canActAsNobody())
                QSKIP("needs root and setpriv, to run zelvan-cli as the user nobody");
            // A USB adapter as udev sets it up, or a terminal another user is logged in on.
            if (trouble == QLatin1String("permission"))
                QVERIFY(PortTrouble::setOwnerAndMode(sim->slavePath(), QStringLiteral("root"), QStringLiteral("dialout"), 0660));
            else
                QVERIFY(PortTrouble::setOwnerAndMode(sim->slavePath(), QStringLiteral("daemon"), QStringLiteral("tty"), 0620));
            asNobody = true;
        } else if (trouble == QLatin1String("stale")) {
            if (!PortTrouble::canActAsNobody())
                QSKIP("needs root and setpriv, to leave a lock file that the user nobody cannot remove");
            QVERIFY(PortTrouble::openToEveryone(sim->slavePath()));
            lockFile = PortTrouble::leaveStaleLockFile(sim->slavePath());
            QVERIFY(!lockFile.isEmpty());
            asNobody = true;
        }
        const CliRun run = runCliAs({"info", "-p", port}, asNobody);
        if (!lockFile.isEmpty())
            QFile::remove(lockFile);
        if (lockedFd >= 0)
            ::close(lockedFd);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("zelvan-cli: ") + message.arg(port, lockFile + holder));
        QVERIFY(sim->commandLog().isEmpty());
    }

    // A lock file that another program wrote, in each layout serial programs
    // use: kept and its holder named while the holder runs, replaced once it
    // has ended.
    void deviceLockFile_data()
    {
        using PortTrouble::LockHolder;
        using PortTrouble::LockLayout;
        QTest::addColumn<LockLayout>("layout");
        QTest::addColumn<LockHolder::Kind>("holder");
        QTest::addColumn<QString>("message");   // %1 the port, %2 the holder's PID; empty: the port opens
        const QString bySleep = QStringLiteral("cannot open port %1: sleep (PID %2) is using it\n");
        QTest::newRow("binary, running") << LockLayout::BinaryPid << LockHolder::Running << bySleep;
        QTest::newRow("binary, zombie") << LockLayout::BinaryPid << LockHolder::Zombie
                                        << "cannot open port %1: the program with PID %2 is using it\n";
        QTest::newRow("binary, ended") << LockLayout::BinaryPid << LockHolder::Ended << QString();
        QTest::newRow("%10d, running") << LockLayout::AsciiPid << LockHolder::Running << bySleep;
        QTest::newRow("%10d, ended") << LockLayout::AsciiPid << LockHolder::Ended << QString();
        QTest::newRow("PID program user, running") << LockLayout::PidProgramUser << LockHolder::Running << bySleep;
        QTest::newRow("PID program user, zombie") << LockLayout::PidProgramUser << LockHolder::Zombie
                                                  << "cannot open port %1: minicom (PID %2) is using it\n";
        QTest::newRow("PID program user, ended") << LockLayout::PidProgramUser << LockHolder::Ended << QString();
        QTest::newRow("QLockFile, running") << LockLayout::QLockFileLines << LockHolder::Running << bySleep;
        QTest::newRow("QLockFile, ended") << LockLayout::QLockFileLines << LockHolder::Ended << QString();
    }

    void deviceLockFile()
    {
        QFETCH(PortTrouble::LockLayout, layout);
        QFETCH(PortTrouble::LockHolder::Kind, holder);
        QFETCH(QString, message);
        PortTrouble::LockHolder process(holder);
        QVERIFY(process.pid() > 0);
        const QString lockFile = PortTrouble::writeLockFile(sim->slavePath(), layout, process.pid(), "minicom");
        QVERIFY(!lockFile.isEmpty());
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();

        const CliRun run = runCli({"info", "-p", sim->slavePath()});
        const bool left = QFile::exists(lockFile);
        const bool kept = file.open(QIODevice::ReadOnly) && file.readAll() == written;
        file.close();
        QFile::remove(lockFile);
        if (message.isEmpty()) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.exitCode, 0);
            QVERIFY(!left);
            QCOMPARE(sim->commandNames(), QStringList{"getsysinfo"});
            return;
        }
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: ") + message.arg(sim->slavePath()).arg(process.pid()));
        QCOMPARE(run.exitCode, 1);
        QVERIFY(kept);
        QVERIFY(sim->commandLog().isEmpty());
    }

    void sameDeviceUnderTwoNames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("write: the device, then a link to it") << "write" << "device" << "link";
        QTest::newRow("info: a link, then the device") << "info" << "link" << "device";
        QTest::newRow("info: two links") << "info" << "link" << "link2";
    }

    // Caught on the command line, before anything is sent: otherwise the tool
    // would hold the port under one name and be refused it under the other.
    void sameDeviceUnderTwoNames()
    {
        QFETCH(QString, command);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFile::remove(path("link"));
        QFile::remove(path("link2"));
        QVERIFY(QFile::link(sim->slavePath(), path("link")));
        QVERIFY(QFile::link(path("link"), path("link2")));
        const auto nameOf = [this](const QString &name) {
            return name == QLatin1String("device") ? sim->slavePath() : path(name.toUtf8().constData());
        };
        QFile file(path("config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sampleFile());
        file.close();
        QStringList arguments{command, "--port", nameOf(first), "--port", nameOf(second)};
        if (command == QLatin1String("write"))
            arguments << file.fileName();

        const CliRun run = runCli(arguments);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: %1: --port %2 and --port %3 name the same device, %4; try zelvan-cli %1 "
                                "--help\n")
                     .arg(command, nameOf(first), nameOf(second), sim->slavePath()));
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(sim->commandLog().isEmpty());
    }

    void statusWatchEndsWhenTheDeviceIsUnplugged()
    {
        QProcess watch;
        watch.start(Cli, {"status", "-p", sim->portPath(), "--watch", "0.1"});
        QVERIFY(watch.waitForStarted());
        QVERIFY(sim->waitForCommands(3, 10000));   // getsysinfo and two readings
        QVERIFY(PortTrouble::lockFileNames(sim->slavePath(), watch.processId()));
        const qint64 pid = watch.processId();
        sim->vanishNow();
        const CliRun run = finishCli(watch);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: the device on %1 went away: the port hung up (unplugged?)\n")
                     .arg(sim->portPath()));
        QVERIFY(run.out.contains("CH1"));
        QVERIFY(!PortTrouble::lockFileNames(sim->slavePath(), pid));
    }

    void writeInterrupted_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    }

    // The device keeps the blocks written before the signal; the tool says how
    // far it came and that the configuration may be partial.
    void writeInterrupted()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        const QByteArray oldImage(2048, '\x5A');
        sim->setFilterImage(oldImage);
        const QByteArray oldConfig = sim->configRecord();
        QFile file(path("full.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileOf(fullDevice()));
        file.close();
        sim->changeFaults([](SimFaults &f) { f.split = {CmdSetCfs}; f.splitPieces = 2; f.splitPauseMs = 300; });

        QProcess write;
        write.start(Cli, {"write", "-p", sim->portPath(), path("full.json")});
        QVERIFY(write.waitForStarted());
        if (!sim->waitForCommands(1 + 3, 20000)) {   // getsysinfo, setcfs 1 to 3
            write.kill();
            QFAIL(finishCli(write).err.constData());
        }
        QVERIFY(QFile::exists(serialLockFilePath(sim->slavePath())));
        QCOMPARE(::kill(pid_t(write.processId()), signal), 0);
        const CliRun run = finishCli(write);

        QCOMPARE(run.exitCode, 128 + signal);
        QVERIFY(!QFile::exists(serialLockFilePath(sim->slavePath())));
        const QString err = QString::fromUtf8(run.err);
        const QRegularExpression reached(
            QStringLiteral("^zelvan-cli: write failed: interrupted by %1 at step (\\d+) of 17, writing filter block "
                           "(\\d+)/16\\n"
                           "zelvan-cli: the device may now hold a partial configuration; write the file again or "
                           "reset the device\\n$").arg(name));
        const QRegularExpressionMatch match = reached.match(err);
        QVERIFY2(match.hasMatch(), qPrintable(err));
        const int block = match.captured(2).toInt();
        QCOMPARE(match.captured(1).toInt(), block);
        QVERIFY(block >= 3 && block < 16);

        // Written up to the block it was at (that one perhaps), nothing after it.
        const QByteArray image = sim->filterImage();
        const QByteArray newImage = fullDevice().image;
        QCOMPARE(image.left(128 * (block - 1)), newImage.left(128 * (block - 1)));
        QCOMPARE(image.mid(128 * block), oldImage.mid(128 * block));
        QVERIFY(newImage.mid(128 * block) != oldImage.mid(128 * block));
        QCOMPARE(sim->configRecord(), oldConfig);
        QCOMPARE(sim->commandNames().filter(QStringLiteral("setcfg")), QStringList());
    }

    void readInterruptedWritesNoFile()
    {
        sim->changeFaults([](SimFaults &f) { f.split = {CmdGetCfs}; f.splitPieces = 2; f.splitPauseMs = 300; });
        QTemporaryDir output;
        QProcess read;
        read.start(Cli, {"read", "-p", sim->portPath(), output.filePath(QStringLiteral("out.json"))});
        QVERIFY(read.waitForStarted());
        QVERIFY(sim->waitForCommands(4, 20000));
        QCOMPARE(::kill(pid_t(read.processId()), SIGTERM), 0);
        const CliRun run = finishCli(read);
        QCOMPARE(run.exitCode, 128 + SIGTERM);
        QVERIFY2(run.err.startsWith("zelvan-cli: read failed: interrupted by SIGTERM at step "), run.err.constData());
        QCOMPARE(QDir(output.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(serialLockFilePath(sim->slavePath())));
    }

    void stopWhileWaitingForInput_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("silent pipe, SIGINT") << "pipe" << int(SIGINT) << "SIGINT";
        QTest::newRow("silent pipe, SIGTERM") << "pipe" << int(SIGTERM) << "SIGTERM";
        QTest::newRow("silent pipe, SIGHUP") << "pipe" << int(SIGHUP) << "SIGHUP";
        QTest::newRow("FIFO without writer, SIGINT") << "fifo" << int(SIGINT) << "SIGINT";
        QTest::newRow("FIFO without writer, SIGTERM") << "fifo" << int(SIGTERM) << "SIGTERM";
        QTest::newRow("FIFO without writer, SIGHUP") << "fifo" << int(SIGHUP) << "SIGHUP";
    }

    // Standard input from a process that writes nothing, or a FIFO nobody
    // opens for writing: the signal ends the wait, and nothing reaches the device.
    void stopWhileWaitingForInput()
    {
        QFETCH(QString, source);
        QFETCH(int, signal);
        QFETCH(QString, name);
        QTemporaryDir fifoDir;
        QString file = QStringLiteral("-");
        QString shown = QStringLiteral("standard input");
        if (source == QLatin1String("fifo")) {
            file = shown = fifoDir.filePath(QStringLiteral("config.fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }
        QProcess write;
        write.start(Cli, {"write", "-p", sim->portPath(), file});
        QVERIFY(write.waitForStarted());
        QVERIFY(waitUntilBlockedWithHandlers(write.processId()));

        const CliRun run = stopWith(write, signal);
        QCOMPARE(run.exitCode, 128 + signal);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: cannot read %1: interrupted by %2\n").arg(shown, name));
        QVERIFY(sim->commandLog().isEmpty());
        QVERIFY(!QFile::exists(serialLockFilePath(sim->slavePath())));
    }

    void readStopsWhileItsReaderStalls_data() { writeInterrupted_data(); }

    // `read -` into a reader that takes one page and then nothing: the port is
    // free for another program while the output waits, and a signal ends the wait.
    void readStopsWhileItsReaderStalls()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        const DeviceContent device = fullDevice();
        sim->setConfigRecord(device.config);
        sim->setFilterImage(device.image);
        QTemporaryDir fifoDir;
        const QString fifo = fifoDir.filePath(QStringLiteral("output.fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([reader] { ::close(reader); });
        const int pipeSize = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        QVERIFY(pipeSize > 0);
        QVERIFY(fileOf(device).size() > 2 * pipeSize);

        QProcess read;
        read.setStandardOutputFile(fifo);
        read.start(Cli, {"read", "-p", sim->portPath(), "-"});
        QVERIFY(read.waitForStarted());
        QVERIFY(sim->waitForCommands(2 + 16, 20000));
        const auto pipeIsFull = [reader, pipeSize] {
            int buffered = 0;
            return ::ioctl(reader, FIONREAD, &buffered) == 0 && buffered == pipeSize;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pipeIsFull(), 10000);
        QVERIFY(waitUntilBlockedWithHandlers(read.processId()));

        QCOMPARE(read.state(), QProcess::Running);
        QVERIFY(!QFile::exists(serialLockFilePath(sim->slavePath())));
        DeviceSession otherProgram;
        QVERIFY(otherProgram.openLink(sim->slavePath()));
        otherProgram.closeLink();

        const CliRun run = stopWith(read, signal);
        QCOMPARE(run.exitCode, 128 + signal);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: cannot write to standard output: interrupted by %1\n").arg(name));
        QCOMPARE(sim->commandNames(), QStringList{"getsysinfo"} + Upload);
    }
};

QTEST_GUILESS_MAIN(TestCliPort)
#include "tst_cli_port.moc"
