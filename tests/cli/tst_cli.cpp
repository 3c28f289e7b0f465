// The zelvan-cli executable as a script runs it, against simulated devices on
// pseudo-terminals through the real serial stack: what it prints, where, and
// with which exit code, and what the devices hold and received afterwards.
#include "cli_fixture.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

class TestCli : public QObject
{
    Q_OBJECT

private:
    std::array<std::unique_ptr<SimDevice>, 2> sims;
    QTemporaryDir dir;

    SimDevice &simA() { return *sims[0]; }
    SimDevice &simB() { return *sims[1]; }
    QString portA() const { return sims[0]->portPath(); }
    QString portB() const { return sims[1]->portPath(); }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Nothing reached the device: no command, not even a stray byte.
    static void verifyNothingSent(SimDevice &sim)
    {
        QVERIFY(!sim.waitForCommands(1, 300));
        QCOMPARE(sim.bytesReceived(), 0);
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        for (auto &sim : sims) {
            sim = std::make_unique<SimDevice>();
            sim->setFirmwareVersion(1, 2, 3);
            sim->setComponentId(1234);
            sim->setSerialNumber(987654321);
            QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        }
    }

    void cleanup()
    {
        for (auto &sim : sims)
            sim.reset();
    }

    void cloneToSecondDevice_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<DeviceContent>("source");
        QTest::addColumn<QString>("readWarning");

        const DeviceContent factory{SimDevice::factoryConfigRecord(), QByteArray(FilterImageSize, char(0xFF))};
        QTest::newRow("factory settings") << quint32(ProductFourChannel) << factory << QString();
        QTest::newRow("edited configuration") << quint32(ProductFourChannel) << editedDevice() << QString();
        QTest::newRow("two-channel device") << quint32(ProductTwoChannel) << editedDevice() << QString();

        CanConfig badLayout = factoryRecord();
        badLayout.setU32(CanConfig::SffStart, 0x00000010);   // ascending: describes no tables that fit
        QTest::newRow("layout that does not fit the filter memory")
            << quint32(ProductFourChannel) << DeviceContent{badLayout.toByteArray(), factory.image}
            << QStringLiteral("does not fit the filter memory");
    }

    // Read one device, write the file into a second one that held something
    // else, read that: same file, same record, same filter memory.
    void cloneToSecondDevice()
    {
        QFETCH(quint32, productType);
        QFETCH(DeviceContent, source);
        QFETCH(QString, readWarning);
        simA().setProductType(productType);
        simB().setProductType(productType);
        simA().setConfigRecord(source.config);
        simA().setFilterImage(source.image);
        simB().setConfigRecord(SimDevice::recordWithLineBreaks(RecordSize, 7));
        simB().setFilterImage(SimDevice::recordWithLineBreaks(FilterImageSize, 9));

        const CliRun readA = runCli({"read", "--port", portA()});
        QCOMPARE(readA.exitCode, 0);
        if (readWarning.isEmpty())
            QCOMPARE(readA.err, QByteArray());
        else
            QVERIFY2(readA.err.contains(readWarning.toUtf8()), readA.err.constData());
        QJsonParseError parseError;
        QVERIFY(QJsonDocument::fromJson(readA.out, &parseError).isObject());

        const CliRun writeB = runCli({"write", "-p", portB(), "-"}, readA.out);
        QCOMPARE(writeB.exitCode, 0);
        QCOMPARE(writeB.out, QByteArray());
        QCOMPARE(writeB.err, QByteArray());
        QCOMPARE(simB().commandNames(), QStringList{"getsysinfo"} + Download + Upload);

        const CliRun readB = runCli({"read", "-p", portB(), path("b.json")});
        QCOMPARE(readB.exitCode, 0);
        QCOMPARE(readB.out, QByteArray());
        QCOMPARE(readFile(path("b.json")), readA.out);
        QCOMPARE(simB().configRecord().toHex(' '), simA().configRecord().toHex(' '));
        QCOMPARE(simB().filterImage().toHex(' '), simA().filterImage().toHex(' '));
    }

    void writeTellsOfAnotherModel()
    {
        simB().setProductType(ProductTwoChannel);
        writeFile(path("four.json"), sampleFile());
        const CliRun run = runCli({"write", "-p", portB(), path("four.json")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains("warning: the file was read from a four-channel device (product type 0107); "
                                  "this device is two-channel (product type 0108)"),
                 run.err.constData());
    }

    void invalidFileSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");

        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("") << "not JSON";
        QTest::newRow("wrong type") << QByteArray("\"enabled\": true") << QByteArray("\"enabled\": \"on\"")
                                    << "filters.enabled: expected true or false, found a string";
        QTest::newRow("unknown field") << QByteArray("\"routes\"") << QByteArray("\"route\"") << "route: unknown field";
        QTest::newRow("unknown channel") << QByteArray("\"CAN2\", \"id\": \"0x18FEF100\"")
                                         << QByteArray("\"CAN9\", \"id\": \"0x18FEF100\"")
                                         << "filters.eff[2].channel: \"CAN9\" is not a channel (CAN1 to CAN8)";
        QTest::newRow("identifier above its limit") << QByteArray("\"0x18FEF100\"") << QByteArray("\"0x20000000\"")
                                                    << "filters.eff[2].id: 0x20000000 is above 0x1FFFFFFF";
        QByteArray manyEntries;
        for (int i = 0; i < 510; ++i)
            manyEntries += "{\"channel\": \"CAN1\", \"id\": \"0x1\"}, ";
        QTest::newRow("too many words") << QByteArray("\"eff\": [") << "\"eff\": [" + manyEntries
                                        << "filters: the tables take 522 words; the filter memory holds 512";
        QTest::newRow("unknown format") << QByteArray("zelvan-can-config") << QByteArray("other-config")
                                        << "format: \"other-config\" is not \"zelvan-can-config\"";
        QTest::newRow("unknown version") << QByteArray("\"version\": 1") << QByteArray("\"version\": 7")
                                         << "version: version 7 is not supported; this program reads version 1";
        QTest::newRow("bit rate") << QByteArray("\"500 Kbps\"") << QByteArray("\"500 kbit/s\"")
                                  << "bit_rates.CH1: \"500 kbit/s\" is neither a preset bit rate";
    }

    void invalidFileSendsNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        QByteArray text = sampleFile();
        QVERIFY2(text.contains(from), text.constData());
        writeFile(path("bad.json"), text.replace(text.indexOf(from), from.size(), to));

        const CliRun run = runCli({"write", "--port", portA(), path("bad.json")});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("zelvan-cli: " + path("bad.json").toUtf8() + ": invalid configuration file: "),
                 run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        verifyNothingSent(simA());
    }

    void unreadableFileSendsNothing()
    {
        const CliRun missing = runCli({"write", "-p", portA(), path("missing.json")});
        QCOMPARE(missing.exitCode, 6);
        QVERIFY2(missing.err.contains("cannot read " + path("missing.json").toUtf8()), missing.err.constData());

        writeFile(path("huge.json"), QByteArray(2 * 1024 * 1024, ' '));
        const CliRun huge = runCli({"write", "-p", portA(), path("huge.json")});
        QCOMPARE(huge.exitCode, 3);
        QVERIFY2(huge.err.contains("invalid configuration file: larger than"), huge.err.constData());
        verifyNothingSent(simA());
    }

    void writeFailingHalfWay_data()
    {
        QTest::addColumn<int>("noAckFromBlock");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("step");
        QTest::newRow("block 7") << 7 << SimDevice::numberedCommands("setcfs", 1, 7) << "filter block 7 was not acknowledged";
        QTest::newRow("the record") << 17 << Download << "the configuration record was not acknowledged";
    }

    void writeFailingHalfWay()
    {
        QFETCH(int, noAckFromBlock);
        QFETCH(QStringList, sent);
        QFETCH(QString, step);
        const QByteArray recordBefore = simB().configRecord();
        simB().setNoAckFromBlock(noAckFromBlock);
        writeFile(path("cfg.json"), sampleFile());

        const CliRun run = runCli({"write", "-p", portB(), path("cfg.json")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: write failed: %1 (no answer from the device)\n"
                                "zelvan-cli: the device may now hold a partial configuration; write the file again "
                                "or reset the device\n").arg(step));
        QCOMPARE(simB().commandNames(), QStringList{"getsysinfo"} + sent);
        QCOMPARE(simB().configRecord(), recordBefore);
    }

    void writeVerifiesWhatTheDeviceHolds_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<QString>("message");
        QTest::newRow("record") << int(CmdGetSystat) << int(CmdGetCfg)
                                << "the configuration record differs at byte 0 (bit rate of CH1): written 0x01, read back 0x00";
        QTest::newRow("filter tables") << int(CmdGetSysInfo) << int(CmdGetCfs)
                                       << "the filter tables differ at word 0: written 0x092317ff, read back 0x00000107";
    }

    // The device acknowledges everything but gives back something else.
    void writeVerifiesWhatTheDeviceHolds()
    {
        QFETCH(int, source);
        QFETCH(int, replaced);
        QFETCH(QString, message);
        simB().setForeignPayload(Command(source), {Command(replaced)});
        writeFile(path("cfg.json"), sampleFile());
        const CliRun run = runCli({"write", "-p", portB(), path("cfg.json")});
        QCOMPARE(run.exitCode, 4);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("zelvan-cli: verification failed: ") + message + '\n');
    }

    void resetNeedsConfirmation()
    {
        const CliRun run = runCli({"reset", "-p", portA()});
        QCOMPARE(run.exitCode, 5);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("add --yes"), run.err.constData());
        verifyNothingSent(simA());
    }

    void resetRestoresFactorySettings()
    {
        const DeviceContent edited = editedDevice();
        simA().setConfigRecord(edited.config);
        simA().setFilterImage(edited.image);

        const CliRun run = runCli({"reset", "--yes", "-p", portA()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(simA().commandNames(), QStringList{"getsysinfo"} + Upload + Download + Upload);
        // The factory record keeps the device's pass-through bytes.
        CanConfig expected;
        expected.assign(edited.config);
        expected.applyFactoryDefaults();
        QCOMPARE(simA().configRecord().toHex(' '), expected.toByteArray().toHex(' '));
        QCOMPARE(simA().configRecord().mid(CanConfig::PassThroughA, 16), SimDevice::factoryConfigRecord().mid(16, 16));
    }

    void info_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<QString>("model");
        QTest::newRow("four channels") << quint32(ProductFourChannel) << "four-channel";
        QTest::newRow("two channels") << quint32(ProductTwoChannel) << "two-channel";
    }

    void info()
    {
        QFETCH(quint32, productType);
        QFETCH(QString, model);
        simA().setProductType(productType);
        const CliRun run = runCli({"info", "-p", portA()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Product type:     %1\n"
                                                            "Model:            %2\n"
                                                            "Firmware version: v1.2.3\n"
                                                            "Component ID:     00001234\n"
                                                            "Serial number:    987654321\n")
                                                 .arg(QString::asprintf("%04x", productType), model));
        QCOMPARE(simA().commandNames(), QStringList{"getsysinfo"});
    }

    void status_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<QString>("rows");
        QTest::newRow("four channels") << quint32(ProductFourChannel)
                                       << "CH1       1   0   1   0   0   1   0   1     0   255\n"
                                          "CH2       0   0   0   0   0   0   0   0   128     1\n"
                                          "CH3       0   0   0   0   0   0   0   0     0     0\n"
                                          "CH4       0   0   0   0   0   0   0   1     7     9\n";
        QTest::newRow("two channels") << quint32(ProductTwoChannel)
                                      << "CH1       1   0   1   0   0   1   0   1     0   255\n"
                                         "CH2       0   0   0   0   0   0   0   0   128     1\n";
    }

    void status()
    {
        QFETCH(quint32, productType);
        QFETCH(QString, rows);
        simA().setProductType(productType);
        simA().setChannelStatus(1, 0xA5, 0, 255);
        simA().setChannelStatus(2, 0x00, 128, 1);
        simA().setChannelStatus(4, 0x80, 7, 9);
        const CliRun run = runCli({"status", "-p", portA()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("Channel RBS DOS TBS TCS  RS  TS  ES  BS RxERR TxERR\n") + rows);
    }

    // 50 bytes reach the entries of CH1 (12..15) and CH2 (44..47) only.
    void statusOfAShortReply()
    {
        simA().setChannelStatus(2, 0x02, 5, 6);
        simA().setChannelStatus(3, 0xFF, 9, 9);
        simA().setShortPayload(50, {CmdGetSystat});
        const CliRun run = runCli({"status", "-p", portA()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Channel RBS DOS TBS TCS  RS  TS  ES  BS RxERR TxERR\n"
                                                            "CH1       0   0   0   0   0   0   0   0     0     0\n"
                                                            "CH2       0   1   0   0   0   0   0   0     5     6\n"
                                                            "CH3       -   -   -   -   -   -   -   -     -     -\n"
                                                            "CH4       -   -   -   -   -   -   -   -     -     -\n"));
    }

    void statusOfAnUnknownModel()
    {
        simA().setProductType(0x0109);
        const CliRun run = runCli({"status", "-p", portA()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("product type 0109 is not one this program knows"), run.err.constData());
    }

    void statusWatchesAGivenNumberOfTimes()
    {
        simA().setChannelStatus(1, 0x01, 2, 3);
        const CliRun run = runCli({"status", "-p", portA(), "--watch", "0.05", "--count", "3"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(simA().commandNames(), (QStringList{"getsysinfo", "getsystat", "getsystat", "getsystat"}));
        const QStringList readings = QString::fromUtf8(run.out).split(QStringLiteral("\n\n"));
        QCOMPARE(readings.size(), 3);
        for (const QString &reading : readings) {
            const QStringList lines = reading.trimmed().split('\n');
            QCOMPARE(lines.size(), 6);   // time, header, four channels
            QVERIFY2(QDateTime::fromString(lines[0], Qt::ISODate).isValid(), qPrintable(lines[0]));
            QVERIFY(lines[1].startsWith(QLatin1String("Channel")));
            QCOMPARE(lines[2], QStringLiteral("CH1       1   0   0   0   0   0   0   0     2     3"));
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"dump", "-p", "x"} << "unknown command \"dump\"";
        QTest::newRow("unknown option") << QStringList{"info", "-p", "x", "--frobnicate"} << "frobnicate";
        QTest::newRow("port missing") << QStringList{"read"} << "read: --port is missing";
        QTest::newRow("file to write missing") << QStringList{"write", "-p", "x"} << "the configuration file to write is missing";
        QTest::newRow("extra argument") << QStringList{"read", "-p", "x", "a.json", "b.json"} << "unexpected argument \"b.json\"";
        QTest::newRow("count without watch") << QStringList{"status", "-p", "x", "--count", "2"} << "--count needs --watch";
        QTest::newRow("watch of no time") << QStringList{"status", "-p", "x", "--watch", "0"} << "--watch takes";
        QTest::newRow("count of none") << QStringList{"status", "-p", "x", "--watch", "1", "--count", "0"} << "--count takes";
        QTest::newRow("yes on another command") << QStringList{"write", "-p", "x", "--yes", "f"} << "yes";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("zelvan-cli: "), run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains("--help"), run.err.constData());
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("tool") << QStringList{"--help"}
                              << QStringList{"info", "read", "write", "reset", "status", "Exit codes", "5 reset without --yes"};
        QTest::newRow("info") << QStringList{"info", "--help"} << QStringList{"info [options]", "--port"};
        QTest::newRow("read") << QStringList{"read", "-h"} << QStringList{"read [options] [file]", "--port", "standard output"};
        QTest::newRow("write") << QStringList{"write", "--help"} << QStringList{"write [options] file", "Nothing is sent"};
        QTest::newRow("reset") << QStringList{"reset", "--help"} << QStringList{"--yes", "factory settings"};
        QTest::newRow("status") << QStringList{"status", "--help"} << QStringList{"--watch <seconds>", "--count <n>", "RBS"};
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY2(run.out.startsWith("Usage: "), run.out.constData());
        for (const QString &mention : mentions)
            QVERIFY2(run.out.contains(mention.toUtf8()), qPrintable(mention + " not in:\n" + run.out));
    }

    void silentDevice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("info") << QStringList{"info"};
        QTest::newRow("read") << QStringList{"read", "existing.json"};
        QTest::newRow("write") << QStringList{"write", "cfg.json"};
        QTest::newRow("reset") << QStringList{"reset", "--yes"};
        QTest::newRow("status") << QStringList{"status"};
    }

    // Every command fails alike on a device that does not answer, and a read
    // leaves the file it would have replaced as it was.
    void silentDevice()
    {
        QFETCH(QStringList, arguments);
        writeFile(path("existing.json"), "kept");
        writeFile(path("cfg.json"), sampleFile());
        simA().setSilent(true);
        for (QString &argument : arguments) {
            if (argument.endsWith(QLatin1String(".json")))
                argument = path(qPrintable(argument));
        }
        const CliRun run = runCli(arguments + QStringList{"-p", portA()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: the device on %1 did not identify itself (no answer from the device)\n")
                     .arg(portA()));
        QCOMPARE(simA().commandNames(), QStringList{"getsysinfo"});
        QCOMPARE(readFile(path("existing.json")), QByteArray("kept"));
    }

    void readFailingHalfWayWritesNoFile()
    {
        simA().setSilent(true, {CmdGetCfs});
        const CliRun run = runCli({"read", "-p", portA(), path("out.json")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: read failed: filter block 1 could not be read (no answer from the device)\n"));
        QVERIFY(!QFile::exists(path("out.json")));
    }

    void portThatDoesNotOpen()
    {
        const CliRun run = runCli({"info", "-p", path("no-such-port")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("zelvan-cli: cannot open port " + path("no-such-port").toUtf8() + ": "),
                 run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
