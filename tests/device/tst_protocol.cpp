// SPDX-License-Identifier: Apache-2.0
// Frame building and reply checking, without a port.
#include "command.h"
#include "crc16.h"
#include "device_session.h"
#include "reply_assembler.h"
#include "reply_frame.h"

#include <QtTest>

namespace {
QByteArray withCrcHighFirst(const QByteArray &payload)
{
    const quint16 crc = crc16(reinterpret_cast<const uchar *>(payload.constData()), size_t(payload.size()));
    return payload + char(crc >> 8) + char(crc & 0xFF);
}

QByteArray withCrcLowFirst(const QByteArray &payload)
{
    const quint16 crc = crc16(reinterpret_cast<const uchar *>(payload.constData()), size_t(payload.size()));
    return payload + char(crc & 0xFF) + char(crc >> 8);
}

QByteArray reply(int block, const QByteArray &payload)
{
    return ReplyHeader + char(block) + withCrcHighFirst(payload);
}
}

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void crcVectors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << 0x31C3;
        QTest::newRow("empty") << QByteArray() << 0x0000;
        QTest::newRow("one byte") << QByteArray("A") << 0x58E5;
        QTest::newRow("zeros") << QByteArray(4, '\0') << 0x0000;
        QTest::newRow("all ones") << QByteArray(2, '\xFF') << 0x1D0F;
    }

    void crcVectors()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, crc);
        QCOMPARE(int(crc16(reinterpret_cast<const uchar *>(data.constData()), size_t(data.size()))), crc);
        // A payload followed by its CRC, high byte first, checks to zero.
        const QByteArray framed = withCrcHighFirst(data);
        QCOMPARE(int(crc16(reinterpret_cast<const uchar *>(framed.constData()), size_t(framed.size()))), 0);
    }

    void commandFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray esc("\x1B");
        const QByteArray crlf("\r\n");
        const QByteArray digits("123456789");   // CRC 0x31C3
        QTest::newRow("getsysinfo") << commandFrame(CmdGetSysInfo) << esc + "getsysinfo" + crlf;
        QTest::newRow("getcfg") << commandFrame(CmdGetCfg) << esc + "getcfg" + crlf;
        QTest::newRow("getsystat") << commandFrame(CmdGetSystat) << esc + "getsystat" + crlf;
        QTest::newRow("getcfs 1") << commandFrame(CmdGetCfs, 1) << esc + "getcfs" + '\x01' + crlf;
        QTest::newRow("getcfs 10 is a raw line feed") << commandFrame(CmdGetCfs, 10) << esc + "getcfs" + '\x0A' + crlf;
        QTest::newRow("getcfs 13 is a raw carriage return") << commandFrame(CmdGetCfs, 13) << esc + "getcfs" + '\x0D' + crlf;
        QTest::newRow("getcfs 16") << commandFrame(CmdGetCfs, 16) << esc + "getcfs" + '\x10' + crlf;
        QTest::newRow("setcfg, CRC low byte first")
            << commandFrame(CmdSetCfg, 0, digits) << esc + "setcfg" + digits + "\xC3\x31" + crlf;
        QTest::newRow("setcfs, CRC over the data only")
            << commandFrame(CmdSetCfs, 13, digits) << esc + "setcfs" + '\x0D' + digits + "\xC3\x31" + crlf;
    }

    void commandFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    }

    void frameLengths()
    {
        const QByteArray record(128, '\x55');
        QCOMPARE(commandFrame(CmdGetSysInfo).size(), 13);
        QCOMPARE(commandFrame(CmdGetCfg).size(), 9);
        QCOMPARE(commandFrame(CmdGetCfs, 1).size(), 10);
        QCOMPARE(commandFrame(CmdGetSystat).size(), 12);
        QCOMPARE(commandFrame(CmdSetCfg, 0, record).size(), 11 + 128);
        QCOMPARE(commandFrame(CmdSetCfs, 1, record).size(), 12 + 128);
        // The length a reader of the line expects is the length of the frame sent.
        for (const CommandInfo &command : Commands)
            QCOMPARE(commandFrame(command.code, 1, record).size(), frameLength(command));
    }

    // A reader of the line takes the first keyword that matches after ESC.
    void noKeywordIsAPrefixOfAnother()
    {
        for (const CommandInfo &a : Commands) {
            for (const CommandInfo &b : Commands) {
                if (a.code != b.code)
                    QVERIFY2(!QByteArray(b.keyword).startsWith(a.keyword), b.keyword);
            }
        }
    }

    void replyCheck_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray payload("\x01\x02\x0A\x0D\x03", 5);
        QTest::newRow("plain") << reply(0, payload) << true << 0 << payload;
        QTest::newRow("noise before header") << QByteArray("\x00\xFFgarbage$Or", 11) + reply(7, payload) << true << 7 << payload;
        QTest::newRow("empty payload") << ReplyHeader + '\x05' + QByteArray(2, '\0') << true << 5 << QByteArray();
        QTest::newRow("block byte above 127") << reply(200, payload) << true << 200 << payload;
        QTest::newRow("CRC low byte first") << ReplyHeader + '\x01' + withCrcLowFirst(payload) << false << 0 << QByteArray();
        QTest::newRow("broken frame then good frame")
            << ReplyHeader + '\x01' + payload + "xx" + reply(1, payload) << false << 0 << QByteArray();
        QTest::newRow("too short for a CRC") << ReplyHeader + '\x01' + '\x00' << false << 0 << QByteArray();
        QTest::newRow("no header") << withCrcHighFirst(payload) << false << 0 << QByteArray();
        QTest::newRow("header only") << ReplyHeader << false << 0 << QByteArray();
        QTest::newRow("bytes after the CRC") << reply(1, payload) + "x" << false << 0 << QByteArray();
    }

    void replyCheck()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, valid);
        QFETCH(int, block);
        QFETCH(QByteArray, payload);

        // A read, with the silence limit passed: any valid frame is the whole reply.
        ReplyAssembler assembler(CmdGetSysInfo);
        QCOMPARE(assembler.add(buffer, true), valid);
        QCOMPARE(assembler.hasFrame(), valid);
        if (valid) {
            QCOMPARE(assembler.reply().block, block);
            QCOMPARE(assembler.reply().payload, payload);
        } else {
            QCOMPARE(assembler.reply().received, buffer);      // nothing removed
            QCOMPARE(assembler.reply().payloadSize, -1);
        }
    }

    void writeAck_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("alone") << QByteArray("$OK\r\n") << true;
        QTest::newRow("after other bytes") << QByteArray("\x00zz$OK\r\n", 8) << true;
        QTest::newRow("without CR LF") << QByteArray("$OK") << false;
        QTest::newRow("without LF") << QByteArray("$OK\r") << false;
        QTest::newRow("lower case") << QByteArray("$ok\r\n") << false;
    }

    void writeAck()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, acknowledged);
        QCOMPARE(containsWriteAck(buffer), acknowledged);
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
