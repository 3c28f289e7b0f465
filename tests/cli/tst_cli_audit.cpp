// SPDX-License-Identifier: Apache-2.0
// zelvan-cli for audits and reviews, run as a script runs it against
// simulated devices on pseudo-terminals: diff compares devices (or a second
// file) with a file and sends only read commands, show prints a
// configuration for reading, write reports per device, every JSON output
// follows its schema in docs/, and every option value is checked.
#include "cli_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// A change to what a device holds: its record and filter lists before download.
using DeviceEdit = std::function<void(CanConfig &cfg, FilterLists &lists)>;

// The lists editedDevice() downloads.
FilterLists editedLists()
{
    return listsOf({0x2C56, 0x0923, 0xF7FF, 0x17FF}, {0x090009FF, 0xFFFF0000}, {0x38FEF100, 0x00000100, 0xE0000001},
                   {0x00000200, 0x00000100, 0x00000100, 0x00000400, 0x12345678});
}

CanConfig editedRecord()
{
    CanConfig cfg;
    cfg.assign(editedDevice().config);
    return cfg;
}

// Replaces the first occurrence of `from` in a list.
template <typename List>
void replaceIn(List &list, quint32 count, quint32 from, quint32 to)
{
    for (quint32 i = 0; i < count; ++i) {
        if (list[i] == from) {
            list[i] = to;
            return;
        }
    }
    QFAIL("entry to replace not found");
}

bool hasWriteCommand(const QStringList &commands)
{
    for (const QString &command : commands) {
        if (command.startsWith(QLatin1String("set")))
            return true;
    }
    return false;
}
}
Q_DECLARE_METATYPE(DeviceEdit)

class TestCliAudit : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<SimDevice>> sims;
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    SimDevice &addDevice(quint32 serial)
    {
        sims.push_back(std::make_unique<SimDevice>());
        SimDevice &sim = *sims.back();
        sim.setFirmwareVersion(1, 2, 3);
        sim.setComponentId(1234);
        sim.setSerialNumber(serial);
        if (!sim.start())
            qWarning("cannot start a simulated device: %s", qPrintable(sim.errorString()));
        return sim;
    }

    static void hold(SimDevice &sim, const DeviceContent &content)
    {
        sim.setConfigRecord(content.config);
        sim.setFilterImage(content.image);
        sim.clearCommandLog();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file with its filter tables in the reverse order.
    static QByteArray withTablesReversed(const QByteArray &text)
    {
        QJsonObject root = QJsonDocument::fromJson(text).object();
        QJsonObject filters = root.value("filters").toObject();
        for (const char *table : {"sff", "sff_g", "eff", "eff_g"}) {
            const QJsonArray entries = filters.value(QLatin1String(table)).toArray();
            QJsonArray reversed;
            for (auto it = entries.end(); it != entries.begin();)
                reversed.append(*--it);
            filters.insert(QLatin1String(table), reversed);
        }
        root.insert("filters", filters);
        return QJsonDocument(root).toJson();
    }

    static QString python()
    {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return candidate;
        }
        return {};
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        sims.clear();
    }

    void cleanup() { sims.clear(); }

    void diffFindsEachKindOfField_data()
    {
        QTest::addColumn<DeviceEdit>("edit");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("bit rate") << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_bit_timing(1, 0x001C0001); })
                                  << QStringList{"bit_rates.CH2: file 250 Kbps (001C0003), device 500 Kbps (001C0001)"};
        QTest::newRow("raw bit-timing word")
            << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_bit_timing(2, 0x001C0005); })
            << QStringList{"bit_rates.CH3: file 0x12345678, device 0x001C0005"};
        QTest::newRow("route") << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_route(0, 0x12); })
                               << QStringList{"routes.CH1: file CH2 CH4, device CH2"};
        QTest::newRow("route bit outside the matrix")
            << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_route(0, 0x0A); })
            << QStringList{"opaque.route_extra_bits.CH1: file 0x10, device none"};
        QTest::newRow("standard entry")
            << DeviceEdit([](CanConfig &, FilterLists &l) { replaceIn(l.sff_list, 2 * l.sff_count, 0x0923, 0x0924); })
            << QStringList{"filters.sff: only in the file: CAN1 0x123", "filters.sff: only in the device: CAN1 0x124"};
        QTest::newRow("standard entry's marks")
            << DeviceEdit([](CanConfig &, FilterLists &l) { replaceIn(l.sff_list, 2 * l.sff_count, 0x0923, 0x0123); })
            << QStringList{"filters.sff: only in the file: CAN1 0x123", "filters.sff: only in the device: CAN1 0x123 marks 0"};
        QTest::newRow("extended entry")
            << DeviceEdit([](CanConfig &, FilterLists &l) { replaceIn(l.eff_list, l.eff_count, 0x38FEF100, 0x38FEF101); })
            << QStringList{"filters.eff: only in the file: CAN2 0x18FEF100", "filters.eff: only in the device: CAN2 0x18FEF101"};
        QTest::newRow("standard range")
            << DeviceEdit([](CanConfig &, FilterLists &l) { replaceIn(l.sff_g_list, l.sff_g_count, 0x090009FF, 0x090009FE); })
            << QStringList{"filters.sff_g: only in the file: CAN1 0x100-0x1FF",
                           "filters.sff_g: only in the device: CAN1 0x100-0x1FE"};
        QTest::newRow("extended range")
            << DeviceEdit([](CanConfig &, FilterLists &l) { replaceIn(l.eff_g_list, l.eff_g_count, 0x00000400, 0x40000400); })
            << QStringList{"filters.eff_g: only in the file: CAN1 0x100-0x400",
                           "filters.eff_g: only in the device: CAN1 0x100-0x400 end CAN3"};
        QTest::newRow("entry missing from the device")
            << DeviceEdit([](CanConfig &, FilterLists &l) { l.removeRow(TableEff, 0); })
            << QStringList{"filters.eff: only in the file: CAN2 0x18FEF100"};
        QTest::newRow("filter switch") << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_filter_mode(3); })
                                       << QStringList{"filters.enabled: file true, device false"};
        QTest::newRow("filter mode word") << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.set_filter_mode(0); })
                                          << QStringList{"filters.mode_word: file 0x00000004, device 0x00000000"};
        QTest::newRow("pass-through byte")
            << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.setU8(CanConfig::PassThroughA + 5, 0xA4); })
            << QStringList{"opaque.pass_through_a[5]: file 0xA5, device 0xA4"};
        QTest::newRow("last pass-through byte")
            << DeviceEdit([](CanConfig &cfg, FilterLists &) { cfg.setU8(CanConfig::Size - 1, 0x00); })
            << QStringList{"opaque.pass_through_b[67]: file 0x73, device 0x00"};
        QTest::newRow("unpaired word")
            << DeviceEdit([](CanConfig &, FilterLists &l) { l.eff_g_list[4] = 0x12345679; })
            << QStringList{"opaque.eff_g_unpaired_word: file 0x12345678, device 0x12345679"};
    }

    // One field differs at a time: it is found, worded in the file's
    // notation, and the device receives no write.
    void diffFindsEachKindOfField()
    {
        QFETCH(DeviceEdit, edit);
        QFETCH(QStringList, lines);
        SimDevice &sim = addDevice(987654321);
        CanConfig cfg = editedRecord();
        FilterLists lists = editedLists();
        edit(cfg, lists);
        const DeviceContent device = downloaded(cfg, lists);
        hold(sim, device);
        writeFile(path("cfg.json"), sampleFile());

        const CliRun run = runCli({"diff", path("cfg.json"), "--port", sim.portPath()});
        QCOMPARE(QString::fromUtf8(run.err), QString());
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("%1\t987654321\tdiffers\t-\n").arg(sim.portPath()) + lines.join('\n') + '\n');
        QCOMPARE(run.exitCode, 4);
        QCOMPARE(sim.commandNames(), QStringList{"getsysinfo"} + Upload);
        QCOMPARE(sim.configRecord(), device.config);
        QCOMPARE(sim.filterImage(), device.image);

        // The same comparison between the file and the file of that device.
        writeFile(path("device.json"), fileOf(device));
        const CliRun files = runCli({"diff", path("cfg.json"), path("device.json")});
        QCOMPARE(files.exitCode, 4);
        QString expected = lines.join('\n') + '\n';
        expected.replace(QLatin1String(": file "), QStringLiteral(": %1 ").arg(path("cfg.json")))
            .replace(QLatin1String(", device "), QStringLiteral(", %1 ").arg(path("device.json")))
            .replace(QLatin1String("only in the file"), QStringLiteral("only in ") + path("cfg.json"))
            .replace(QLatin1String("only in the device"), QStringLiteral("only in ") + path("device.json"));
        QCOMPARE(QString::fromUtf8(files.out), expected);
    }

    // What writing the file leaves in the device is the same, whatever the
    // order of the entries in the file and whatever the filter memory holds
    // after the tables.
    void diffComparesByMeaning()
    {
        SimDevice &sim = addDevice(987654321);
        DeviceContent device = editedDevice();
        device.image.replace(FilterImageSize - 8, 8, QByteArray(8, '\x5A'));
        hold(sim, device);
        writeFile(path("cfg.json"), sampleFile());
        writeFile(path("reversed.json"), withTablesReversed(sampleFile()));
        QVERIFY(QJsonDocument::fromJson(sampleFile()) != QJsonDocument::fromJson(withTablesReversed(sampleFile())));

        const CliRun files = runCli({"diff", path("cfg.json"), path("reversed.json")});
        QCOMPARE(files.exitCode, 0);
        QCOMPARE(files.out, QByteArray());
        QCOMPARE(files.err, QByteArray());

        const CliRun run = runCli({"diff", path("reversed.json"), "-p", sim.portPath()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("%1\t987654321\tsame\t-\n").arg(sim.portPath()));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(sim.commandNames(), QStringList{"getsysinfo"} + Upload);
    }

    // Each device is read and compared whatever the others do; each gets its
    // line in the order of the ports, and a failure beats a difference.
    void diffOfSeveralDevices()
    {
        SimDevice &same = addDevice(1001);
        SimDevice &differs = addDevice(1002);
        SimDevice &silent = addDevice(1003);
        hold(same, editedDevice());
        CanConfig cfg = editedRecord();
        cfg.set_bit_timing(0, 0x001C0003);
        hold(differs, downloaded(cfg, editedLists()));
        silent.changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        writeFile(path("cfg.json"), sampleFile());

        const QStringList ports{"-p", same.portPath(), "-p", differs.portPath(), "-p", silent.portPath()};
        const CliRun run = runCli(QStringList{"diff", path("cfg.json")} + ports);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("%1\t1001\tsame\t-\n"
                                "%2\t1002\tdiffers\t-\n"
                                "bit_rates.CH1: file 500 Kbps (001C0001), device 250 Kbps (001C0003)\n"
                                "%3\t-\tfailed\tconnect\n")
                     .arg(same.portPath(), differs.portPath(), silent.portPath()));
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("zelvan-cli: %1: the device on %1 did not identify itself (no answer from the device)\n")
                     .arg(silent.portPath()));
        for (const auto &sim : sims)
            QVERIFY2(!hasWriteCommand(sim->commandNames()), qPrintable(sim->commandNames().join(' ')));

        const CliRun json = runCli(QStringList{"diff", "--json", path("cfg.json")} + ports);
        QCOMPARE(json.exitCode, 1);
        const QList<QByteArray> lines = json.out.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(QJsonDocument::fromJson(lines[0]).object(),
                 (QJsonObject{{"port", same.portPath()}, {"serial_no", "1001"}, {"result", "same"},
                              {"failed_step", QJsonValue()}, {"differences", QJsonArray()}}));
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object(),
                 (QJsonObject{{"port", differs.portPath()}, {"serial_no", "1002"}, {"result", "differs"},
                              {"failed_step", QJsonValue()},
                              {"differences", QJsonArray{QJsonObject{{"path", "bit_rates.CH1"},
                                                                     {"file", "500 Kbps (001C0001)"},
                                                                     {"device", "250 Kbps (001C0003)"}}}}}));
        QCOMPARE(QJsonDocument::fromJson(lines[2]).object(),
                 (QJsonObject{{"port", silent.portPath()}, {"serial_no", QJsonValue()}, {"result", "failed"},
                              {"failed_step", "connect"}}));
    }

    void diffOfTwoFilesAsJson()
    {
        writeFile(path("a.json"), sampleFile());
        QByteArray other = sampleFile();
        other.replace("\"marks\": 1", "\"marks\": 0");
        writeFile(path("b.json"), other);
        const CliRun run = runCli({"diff", "--json", path("a.json"), path("b.json")});
        QCOMPARE(run.exitCode, 4);
        const QJsonObject object = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(object.value("file"), QJsonValue(path("a.json")));
        QCOMPARE(object.value("other_file"), QJsonValue(path("b.json")));
        QCOMPARE(object.value("result"), QJsonValue("differs"));
        const QJsonArray differences = object.value("differences").toArray();
        QVERIFY(!differences.isEmpty());
        QCOMPARE(differences[0].toObject(),
                 (QJsonObject{{"path", "filters.sff"}, {"file", "CAN1 0x123"}, {"device", QJsonValue()}}));
    }

    void diffOfAnInvalidFileReadsNoDevice()
    {
        SimDevice &sim = addDevice(1);
        writeFile(path("bad.json"), "{");
        const CliRun run = runCli({"diff", path("bad.json"), "-p", sim.portPath()});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("invalid configuration file: not JSON"), run.err.constData());
        QVERIFY(!sim.waitForCommands(1, 300));
    }

    // A full configuration, line by line: from the device, and from its file.
    void showFullConfiguration()
    {
        SimDevice &sim = addDevice(987654321);
        hold(sim, editedDevice());
        const QString rest = QStringLiteral(
            "\n"
            "Bit rates\n"
            "  CH1  500 Kbps   001C0001  500000 bit/s, sample point 87.5 %\n"
            "  CH2  250 Kbps   001C0003  250000 bit/s, sample point 87.5 %\n"
            "  CH3  Custom     12345678  cannot be valid: bits 10 to 13 and 24 to 31 belong to no field and must be 0, "
            "but 0x12001400 of them are set\n"
            "  CH4  250 Kbps   001C0003  250000 bit/s, sample point 87.5 %\n"
            "\n"
            "Routes (x: the row's channel is routed with the column's)\n"
            "  group  CH1  CH2  CH3  CH4\n"
            "  CH1      -    x    .    x\n"
            "  CH2      x    -    x    x\n"
            "  CH3      x    x    -    x\n"
            "  CH4      .    .    .    -\n"
            "  route bits outside the matrix: CH1 0x10\n"
            "\n"
            "Acceptance filter: on (mode word 0x00000004)\n"
            "Filter memory: 12 of 512 words used\n"
            "\n"
            "Standard identifiers (sff): 4\n"
            "  CAN1 0x7FF marks 2\n"
            "  CAN1 0x123\n"
            "  CAN8 0x7FF marks 2\n"
            "  CAN2 0x456\n"
            "Standard identifier ranges (sff_g): 2\n"
            "  CAN8 0x7FF-0x0 marks 3 end CAN1 end marks 0  (start above end)\n"
            "  CAN1 0x100-0x1FF  (256 identifiers)\n"
            "Extended identifiers (eff): 3\n"
            "  CAN8 0x1\n"
            "  CAN1 0x100\n"
            "  CAN2 0x18FEF100\n"
            "Extended identifier ranges (eff_g): 2\n"
            "  CAN1 0x100-0x400  (769 identifiers)\n"
            "  CAN1 0x200-0x100  (start above end)\n"
            "  unpaired word at the end: 0x12345678\n"
            "\n"
            "Pass-through area A (16 bytes, record bytes 16 to 31)\n"
            "  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF\n"
            "Pass-through area B (68 bytes, record bytes 60 to 127)\n"
            "  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F\n"
            "  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F\n"
            "  50 51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F\n"
            "  60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F\n"
            "  70 71 72 73\n");

        const CliRun device = runCli({"show", "--port", sim.portPath()});
        QCOMPARE(device.exitCode, 0);
        QCOMPARE(device.err, QByteArray());
        const QStringList expected = (QStringLiteral("Device\n"
                                                     "  Product type:      0107 (four-channel)\n"
                                                     "  Firmware version:  v1.2.3\n"
                                                     "  Component ID:      00001234\n"
                                                     "  Serial number:     987654321\n")
                                      + rest).split('\n');
        const QStringList shown = QString::fromUtf8(device.out).split('\n');
        for (int i = 0; i < qMin(expected.size(), shown.size()); ++i)
            QCOMPARE(shown[i], expected[i]);
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(sim.commandNames(), QStringList{"getsysinfo"} + Upload);

        writeFile(path("cfg.json"), sampleFile());
        const CliRun file = runCli({"show", path("cfg.json")});
        QCOMPARE(file.exitCode, 0);
        QCOMPARE(QString::fromUtf8(file.out), QStringLiteral("Device\n"
                                                             "  Product type:      0107 (four-channel)\n"
                                                             "  Firmware version:  v0.0.0\n"
                                                             "  Component ID:      00000000\n"
                                                             "  Serial number:     0\n")
                                                  + rest);
    }

    void showOfATwoChannelFileWithoutDevice()
    {
        QJsonObject root = QJsonDocument::fromJson(sampleFile()).object();
        root.remove("device");
        writeFile(path("anonymous.json"), QJsonDocument(root).toJson());
        const CliRun anonymous = runCli({"show", "-"}, QJsonDocument(root).toJson());
        QCOMPARE(anonymous.exitCode, 0);
        QVERIFY2(anonymous.out.startsWith("Device\n  (the file names no device)\n\nBit rates\n"), anonymous.out.constData());

        root.insert("device", QJsonObject{{"product_type", "0108"}, {"model", "two-channel"}});
        const CliRun twoChannel = runCli({"show", "-"}, QJsonDocument(root).toJson());
        QCOMPARE(twoChannel.exitCode, 0);
        QVERIFY2(twoChannel.out.contains("  Product type:      0108 (two-channel)\n  Firmware version:  -\n"),
                 twoChannel.out.constData());
        QVERIFY2(twoChannel.out.contains("  CH4  250 Kbps   001C0003  250000 bit/s, sample point 87.5 % (not used by the "
                                         "two-channel model)\n"),
                 twoChannel.out.constData());
        QVERIFY2(twoChannel.out.contains("column's), not used by the two-channel model\n"), twoChannel.out.constData());
    }

    void writeReportsEachDeviceAsJson()
    {
        SimDevice &ok = addDevice(1001);
        SimDevice &silent = addDevice(1002);
        silent.changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        writeFile(path("cfg.json"), sampleFile());

        const CliRun one = runCli({"write", "--json", path("cfg.json"), "-p", ok.portPath()});
        QCOMPARE(one.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(one.out).object(),
                 (QJsonObject{{"port", ok.portPath()}, {"serial_no", "1001"}, {"result", "ok"}, {"failed_step", QJsonValue()}}));

        const CliRun both = runCli({"--json", "write", path("cfg.json"), "-p", ok.portPath(), "-p", silent.portPath()});
        QCOMPARE(both.exitCode, 1);
        const QList<QByteArray> lines = both.out.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object(),
                 (QJsonObject{{"port", silent.portPath()}, {"serial_no", QJsonValue()}, {"result", "failed"},
                              {"failed_step", "connect"}}));
    }

    // On a terminal a single write ends with what it did; `script` gives the
    // tool a pseudo-terminal of its own as its standard error.
    void writeOnATerminalSaysWhatItDid()
    {
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is not available");
        SimDevice &sim = addDevice(987654321);
        writeFile(path("cfg.json"), sampleFile());
        QProcess process;
        const QString command = QStringLiteral("'%1' write '%2' -p '%3' </dev/null")
                                    .arg(QStringLiteral(ZELVAN_CLI_PATH), path("cfg.json"), sim.portPath());
        process.start(script, {"-qec", command, "/dev/null"});
        QVERIFY(process.waitForStarted());
        const CliRun run = finishCli(process);
        QCOMPARE(run.exitCode, 0);
        const QString expected = QStringLiteral("zelvan-cli: wrote %1 into the device with serial number 987654321 on %2 "
                                                "and verified it: the configuration record and 12 of 512 filter words")
                                     .arg(path("cfg.json"), sim.portPath());
        QVERIFY2(run.out.contains(expected.toUtf8()), run.out.constData());
    }

    // Every JSON output, as the tool prints it, against its schema in docs/.
    void jsonOutputsFollowTheirSchemas()
    {
        const QString interpreter = python();
        if (interpreter.isEmpty())
            QSKIP("python3 with the jsonschema module is not available");
        SimDevice &a = addDevice(1001);
        SimDevice &b = addDevice(1002);
        SimDevice &silent = addDevice(1003);
        silent.changeFaults([](SimFaults &f) { f.silent = CommandSet::all(); });
        b.setChannelStatus(2, 0x05, 7, 0);
        // Out of step with its bus before and after the write: a trial rolls it back.
        SimDevice &troubled = addDevice(1004);
        troubled.setTraffic(1000);
        QVERIFY(troubled.attachBus(1, 125000));
        QVERIFY(QDir().mkpath(path("backups")));
        writeFile(path("cfg.json"), sampleFile());
        writeFile(path("other.json"), withTablesReversed(sampleFile()).replace("\"250 Kbps\"", "\"125 Kbps\""));

        struct Output
        {
            const char *schema;
            QStringList arguments;
            int exitCode;
        };
        const QList<Output> outputs = {
            {"cli-info", {"info", "--json", "-p", a.portPath()}, 0},
            {"cli-info", {"info", "--json", "-p", a.portPath(), "-p", silent.portPath()}, 1},
            {"cli-status", {"status", "--json", "-p", b.portPath()}, 0},
            {"cli-ports", {"ports", "--json"}, 0},
            {"cli-write", {"write", "--json", path("cfg.json"), "-p", a.portPath(), "-p", silent.portPath()}, 1},
            {"cli-write", {"write", "--json", path("cfg.json"), "-p", a.portPath(), "-p", troubled.portPath(), "--trial",
                           "1", "--backup", path("backups")}, 7},
            {"cli-diff", {"diff", "--json", path("other.json"), "-p", a.portPath(), "-p", b.portPath(), "-p", silent.portPath()}, 1},
            {"cli-diff", {"diff", "--json", path("cfg.json"), path("other.json")}, 4},
            {"cli-diff", {"diff", "--json", path("cfg.json"), path("cfg.json")}, 0},
        };
        QJsonArray cases;
        for (const Output &output : outputs) {
            const CliRun run = runCli(output.arguments);
            QVERIFY2(run.exitCode == output.exitCode, qPrintable(output.arguments.join(' ') + ": " + run.err));
            for (const QByteArray &line : output.schema == QLatin1String("cli-ports") ? QList<QByteArray>{run.out}
                                                                                       : run.out.split('\n')) {
                if (line.isEmpty())
                    continue;
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(line, &error);
                QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
                cases.append(QJsonObject{{"schema", QStringLiteral(ZELVAN_SOURCE_DIR "/docs/%1.schema.json").arg(output.schema)},
                                         {"name", output.arguments.join(' ')},
                                         {"document", document.object()}});
            }
        }
        QVERIFY(cases.size() >= 12);

        QFile casesFile(path("cases.json"));
        QVERIFY(casesFile.open(QIODevice::WriteOnly));
        casesFile.write(QJsonDocument(cases).toJson());
        casesFile.close();
        const char *check = R"(
import json, sys, jsonschema
for case in json.load(open(sys.argv[1])):
    schema = json.load(open(case["schema"]))
    jsonschema.Draft202012Validator.check_schema(schema)
    for error in jsonschema.Draft202012Validator(schema).iter_errors(case["document"]):
        print("%s: %s: %s" % (case["name"], "/".join(str(p) for p in error.absolute_path), error.message))
)";
        QProcess process;
        process.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(check), casesFile.fileName()});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QByteArray errors = process.readAllStandardOutput();
        QVERIFY2(errors.isEmpty(), errors.constData());
    }

    void optionValuesAreChecked_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty port") << QStringList{"info", "--port", ""}
                                    << "info: --port takes a port name such as ttyUSB0 or a path such as /dev/ttyUSB0, not \"\"";
        QTest::newRow("empty port before the command") << QStringList{"-p", "", "read"} << "read: --port takes";
        QTest::newRow("empty watch") << QStringList{"status", "-p", "x", "--watch", ""}
                                     << "status: --watch takes a number of seconds above 0, at most 86400, not \"\"";
        QTest::newRow("watch in words") << QStringList{"status", "-p", "x", "--watch", "soon"}
                                        << "status: --watch takes a number of seconds above 0, at most 86400, not \"soon\"";
        QTest::newRow("watch with a space") << QStringList{"status", "-p", "x", "--watch", " 2"} << "not \" 2\"";
        QTest::newRow("watch twice") << QStringList{"status", "-p", "x", "--watch", "1", "--watch", "2"}
                                     << "status: --watch is given 2 times; it takes one value";
        QTest::newRow("count in words") << QStringList{"status", "-p", "x", "--watch", "1", "--count", "many"}
                                        << "status: --count takes a whole number of readings, 1 or more, not \"many\"";
        QTest::newRow("empty count") << QStringList{"status", "-p", "x", "--watch", "1", "--count", ""} << "--count takes";
        QTest::newRow("empty bit rate") << QStringList{"bit-timing", "--bitrate", ""}
                                        << "bit-timing: --bitrate takes a rate in bit/s above 0 and at most 1000000, "
                                           "like 83333, 83333.33 or 83.333k, not \"\"";
        QTest::newRow("bit rate in words") << QStringList{"bit-timing", "--bitrate", "fast"} << "not \"fast\"";
        QTest::newRow("empty sample point") << QStringList{"bit-timing", "--bitrate", "250k", "--sample-point", ""}
                                            << "--sample-point takes a percentage above 0 and below 100, like 87.5, not \"\"";
        QTest::newRow("sample point in words") << QStringList{"bit-timing", "--bitrate", "250k", "--sample-point", "late"}
                                               << "not \"late\"";
        QTest::newRow("sjw of 5") << QStringList{"bit-timing", "--bitrate", "250k", "--sjw", "5"}
                                  << "--sjw takes a number of time quanta from 1 to 4, not \"5\"";
        QTest::newRow("empty limit") << QStringList{"bit-timing", "--bitrate", "250k", "--limit", ""}
                                     << "--limit takes a number of lines, 0 for all, not \"\"";
        QTest::newRow("negative limit") << QStringList{"bit-timing", "--bitrate", "250k", "--limit", "-1"} << "not \"-1\"";
        QTest::newRow("limit twice") << QStringList{"bit-timing", "--bitrate", "250k", "--limit", "1", "--limit", "2"}
                                     << "--limit is given 2 times";
        QTest::newRow("diff without a port or second file") << QStringList{"diff", "a.json"}
                                                            << "diff: --port or a second file to compare with is missing";
        QTest::newRow("diff of two files and a port") << QStringList{"diff", "a.json", "b.json", "-p", "x"}
                                                      << "not both";
        QTest::newRow("diff without a file") << QStringList{"diff", "-p", "x"} << "the configuration file to compare with is missing";
        QTest::newRow("diff of three files") << QStringList{"diff", "a.json", "b.json", "c.json"} << "unexpected argument \"c.json\"";
        QTest::newRow("show of a file and a port") << QStringList{"show", "a.json", "-p", "x"} << "shows a file or a device";
        QTest::newRow("show of nothing") << QStringList{"show"} << "give a configuration file or --port";
        QTest::newRow("show of two ports") << QStringList{"show", "-p", "x", "-p", "y"} << "--port is given 2 times";
        QTest::newRow("json for show") << QStringList{"show", "--json", "a.json"} << "show: Unknown option 'json'";
    }

    // Exit code 2 and one line naming the option and its value; nothing runs.
    void optionValuesAreChecked()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        verifyUsageError(runCli(arguments), message);
    }

    // `help COMMAND` for every command that --help lists, and the new
    // commands' help within 80 columns.
    void helpOfEveryListedCommand()
    {
        const CliRun tool = runCli({"--help"});
        QCOMPARE(tool.exitCode, 0);
        static const QRegularExpression commandLine(QStringLiteral("^  ([a-z][a-z-]*)  +\\S"));
        // The lines of the command list, from "Commands" to the next empty line.
        QStringList commands;
        bool inList = false;
        for (const QString &line : QString::fromUtf8(tool.out).split('\n')) {
            if (line.startsWith(QLatin1String("Commands")))
                inList = true;
            else if (line.isEmpty())
                inList = false;
            const QRegularExpressionMatch match = commandLine.match(line);
            if (inList && match.hasMatch())
                commands << match.captured(1);
        }
        for (const char *expected : {"info", "read", "write", "reset", "status", "ports", "diff", "show", "bit-timing", "help"})
            QVERIFY2(commands.contains(QLatin1String(expected)), expected);
        for (const QString &command : commands) {
            const CliRun run = runCli({"help", command});
            QVERIFY2(run.exitCode == 0, qPrintable(command + ": " + run.err));
            QVERIFY2(run.out.startsWith("Usage: "), qPrintable(command));
        }
        for (const char *command : {"diff", "show"}) {
            const CliRun run = runCli({"help", command});
            QVERIFY2(run.out.contains(QByteArray(command) + " [options] "), run.out.constData());
            // The usage line names the program as it was started; an installed
            // one is "zelvan-cli", the one under test sits in a build tree of
            // any depth.
            const QString text = QString::fromUtf8(run.out).replace(QStringLiteral(ZELVAN_CLI_PATH),
                                                                    QStringLiteral("zelvan-cli"));
            for (const QString &line : text.split('\n'))
                QVERIFY2(line.size() <= 80, qPrintable(line));
        }
        const CliRun diff = runCli({"help", "diff"});
        for (const char *mention : {"--json", "same, differs or failed", "only in the file: CAN1 0x123", "other-file"})
            QVERIFY2(diff.out.contains(mention), mention);
        const CliRun show = runCli({"help", "show"});
        for (const char *mention : {"--port", "512 filter words", "pass-through"})
            QVERIFY2(show.out.contains(mention), mention);
    }
};

QTEST_GUILESS_MAIN(TestCliAudit)
#include "tst_cli_audit.moc"
