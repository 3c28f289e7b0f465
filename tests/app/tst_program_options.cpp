// SPDX-License-Identifier: Apache-2.0
// The window program's --help and --version, and every other argument left
// for the port list.
#include "program_options.h"

#include <QProcess>
#include <QtTest>

class TestProgramOptions : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer"); // "help", "version" or "" for the window

        const QString help = QStringLiteral("help");
        const QString version = QStringLiteral("version");
        QTest::newRow("no arguments") << QStringList{} << QString();
        QTest::newRow("a port name") << QStringList{"ttyUSB0"} << QString();
        QTest::newRow("a port path") << QStringList{"/dev/ttyUSB0"} << QString();
        QTest::newRow("unknown long option is a port") << QStringList{"--baud"} << QString();
        QTest::newRow("unknown short option is a port") << QStringList{"-x"} << QString();
        QTest::newRow("--help after --") << QStringList{"--", "--help"} << QString();
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("--help after ports") << QStringList{"ttyUSB0", "--baud", "--help"} << help;
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v") << QStringList{"-v"} << version;
        QTest::newRow("--version with a port") << QStringList{"/tmp/dev", "--version"} << version;
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);

        const std::optional<QString> text = helpOrVersionText(QStringList{"zelvan"} + arguments);
        if (answer.isEmpty()) {
            QVERIFY2(!text, qPrintable(text.value_or(QString())));
        } else if (answer == QLatin1String("help")) {
            QVERIFY(text);
            QVERIFY2(text->startsWith(QLatin1String("Usage: ")), qPrintable(*text));
            for (const char *word : {"--help", "--version", "[port...]", "ttyUSB0", "(product types 0x0107 and 0x0108)\n"})
                QVERIFY2(text->contains(QLatin1String(word)), word);
            QVERIFY2(!text->contains(QLatin1String("help-all")), qPrintable(*text));
            // The usage line names the running program, here the test.
            const QString help = QString(*text).replace(QCoreApplication::arguments().constFirst(),
                                                        QStringLiteral("zelvan"));
            for (const QString &line : help.split(QLatin1Char('\n')))
                QVERIFY2(line.size() <= 80, qPrintable(line));
        } else {
            QCOMPARE(text.value_or(QString()), QStringLiteral("zelvan " ZELVAN_VERSION "\n"));
        }
    }

    // The real program answers with no display at all, as in a plain
    // terminal or when help2man runs it during the build.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("Usage: ");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("zelvan " ZELVAN_VERSION "\n");
    }

    void answersWithoutDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expectedStart);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAN_PATH), {option});
        QVERIFY(program.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
        QVERIFY2(output.startsWith(expectedStart), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_program_options.moc"
