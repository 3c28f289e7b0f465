// The reply wait against the simulated device, through the real serial stack.
#include "device_session.h"
#include "sim_device.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QtTest>

namespace {
enum class Fault {
    None, Silent, WrongCrc, CrcLsbFirst, Noise, Split, LineBreaks, Endless,
    WrongBlock, ShortBlock, ForeignPayload, VanishOnRequest,
};
enum class Request { SysInfo, Config, Block10, Status };
using Failure = DeviceSession::Failure;
}
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(DeviceSession::Failure)

class TestReceive : public QObject
{
    Q_OBJECT

private:
    SimDevice sim;
    std::unique_ptr<DeviceSession> owned;
    DeviceSession &session() { return *owned; }

    bool send(Request r)
    {
        switch (r) {
        case Request::SysInfo: return session().requestSysInfo();
        case Request::Config: return session().requestConfig();
        case Request::Block10: return session().requestBlock(10);
        case Request::Status: return session().requestStatus();
        }
        return false;
    }

    void inject(Fault fault)
    {
        switch (fault) {
        case Fault::None: break;
        case Fault::Silent: sim.setSilent(true); break;
        case Fault::WrongCrc: sim.setWrongCrc(true); break;
        case Fault::CrcLsbFirst: sim.setCrcLsbFirst(true); break;
        case Fault::Noise: sim.setNoiseBeforeReply(QByteArray("\r\n$Or\x1Bva\x00\xFF", 10)); break;
        case Fault::Split: sim.setSplitReply(4, 300); break;
        case Fault::LineBreaks:
            sim.setConfigRecord(SimDevice::recordWithLineBreaks());
            sim.setStatusRecord(SimDevice::recordWithLineBreaks(RecordSize, 3));
            {
                QByteArray image;
                for (int k = 0; k < 16; ++k)
                    image += SimDevice::recordWithLineBreaks(RecordSize, quint8(k));
                sim.setFilterImage(image);
            }
            break;
        case Fault::Endless: sim.setEndlessStream(true); break;
        case Fault::WrongBlock: sim.setWrongBlock(1); break;
        case Fault::ShortBlock: sim.setShortPayload(100); break;
        case Fault::ForeignPayload: sim.setForeignPayload(CmdGetSystat, CommandSet::all()); break;
        case Fault::VanishOnRequest: sim.setVanishOn(CommandSet::all()); break;
        }
    }

    // What the device holds for the request, as the session should store it.
    QByteArray deviceRecord(Request r) const
    {
        switch (r) {
        case Request::SysInfo: return sim.sysInfoRecord();
        case Request::Config: return sim.configRecord();
        case Request::Block10: return sim.filterBlock(10);
        case Request::Status: return sim.statusRecord();
        }
        return {};
    }

    QByteArray sessionRecord(Request r)
    {
        switch (r) {
        case Request::SysInfo: return session().sysinfo.toByteArray();
        case Request::Config: return session().CANcfg.toByteArray();
        case Request::Block10: return session().filter_image.block(10);
        case Request::Status: return session().status.toByteArray();
        }
        return {};
    }

private slots:
    void init()
    {
        sim.clearFaults();
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        owned = std::make_unique<DeviceSession>();
        QVERIFY(session().openLink(sim.portPath()));
    }

    void cleanup()
    {
        session().closeLink();
        sim.stop();
    }

    void exchange_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Failure>("failure");
        const Request all[] = {Request::SysInfo, Request::Config, Request::Block10, Request::Status};
        const char *names[] = {"getsysinfo", "getcfg", "getcfs 10", "getsystat"};
        for (int i = 0; i < 4; ++i) {
            const Request r = all[i];
            auto row = [&](const char *what, Fault fault, Failure failure) {
                QTest::addRow("%s, %s", names[i], what) << r << fault << failure;
            };
            row("clean", Fault::None, Failure::None);
            row("noise before header", Fault::Noise, Failure::None);
            row("split with pauses", Fault::Split, Failure::None);
            row("line breaks in payload", Fault::LineBreaks, Failure::None);
            row("silent", Fault::Silent, Failure::Silence);
            row("wrong CRC", Fault::WrongCrc, Failure::Silence);
            row("CRC low byte first", Fault::CrcLsbFirst, Failure::Silence);
            row("endless stream", Fault::Endless, Failure::Overrun);
            row("vanishes", Fault::VanishOnRequest, Failure::LinkLost);
        }
        QTest::newRow("getcfs 10, wrong block number") << Request::Block10 << Fault::WrongBlock << Failure::BadBlock;
        QTest::newRow("getcfs 10, short block") << Request::Block10 << Fault::ShortBlock << Failure::BadBlock;
    }

    // A reply is accepted exactly when it is a valid frame, and only then stored.
    void exchange()
    {
        QFETCH(Request, request);
        QFETCH(Fault, fault);
        QFETCH(Failure, failure);

        const QByteArray before = sessionRecord(request);
        const QByteArray imageBefore = session().filter_image.toByteArray();
        inject(fault);
        QElapsedTimer clock;
        clock.start();
        const bool ok = send(request);
        const qint64 elapsed = clock.elapsed();

        QCOMPARE(ok, failure == Failure::None);
        QCOMPARE(session().lastFailure(), failure);
        if (ok) {
            QCOMPARE(sessionRecord(request).toHex(), deviceRecord(request).toHex());
            QVERIFY(session().rx_buf.isEmpty());
        } else {
            QCOMPARE(sessionRecord(request).toHex(), before.toHex());
            QCOMPARE(session().filter_image.toByteArray(), imageBefore);
        }
        if (failure == Failure::Silence) {
            // Twenty empty polls: about one second, never much less.
            QVERIFY2(elapsed >= 900, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        }
        // A hung-up line is seen at the first poll, not after a second of silence.
        if (failure == Failure::LinkLost)
            QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
        if (failure == Failure::Overrun)
            QVERIFY2(elapsed <= session().limits.maxWaitMs + 1000, qPrintable(QString::number(elapsed)));
    }

    void shortRepliesFillOnlyTheirLength()
    {
        session().status.fill(0xEE);
        sim.setShortPayload(14, CommandSet{CmdGetSystat});
        QVERIFY(session().requestStatus());
        QCOMPARE(session().status.toByteArray().left(14), sim.statusRecord().left(14));
        QCOMPARE(session().status.toByteArray().mid(14), QByteArray(RecordSize - 14, '\xEE'));
        QVERIFY(!session().status.hasChannel(0));   // the reply ends inside channel 1's entry
    }

    void foreignPayloadIsStoredAsSent()
    {
        // A frame that checks out is the device's word, whatever it carries.
        sim.setForeignPayload(CmdGetSystat, CommandSet{CmdGetCfg});
        QVERIFY(session().requestConfig());
        QCOMPARE(session().CANcfg.toByteArray().toHex(), sim.statusRecord().toHex());
    }

    void writesNeedTheAcknowledgement()
    {
        session().filter_image.fill(0x5A);
        QVERIFY(session().writeBlock(3));
        QCOMPARE(sim.filterBlock(3), QByteArray(128, '\x5A'));
        sim.setNoAckFromBlock(4);
        QVERIFY(!session().writeBlock(4));
        QCOMPARE(session().lastFailure(), Failure::Silence);
        QVERIFY(!session().writeConfig());
    }

    void noLinkFailsAtOnce()
    {
        session().closeLink();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!session().receive());
        QCOMPARE(session().lastFailure(), Failure::NoLink);
        QVERIFY(!session().requestConfig());
        QVERIFY(clock.elapsed() < 100);
    }

    void deviceComesBackAfterVanishing()
    {
        sim.setVanishOn(CommandSet{CmdGetCfg});
        QVERIFY(!session().requestConfig());
        QVERIFY(sim.revive());
        QVERIFY(session().openLink(sim.portPath()));
        QVERIFY(session().requestConfig());
        QCOMPARE(session().CANcfg.toByteArray(), sim.configRecord());
    }

    void staleBytesBeforeOpenAreDropped()
    {
        session().closeLink();
        // A reply nobody is waiting for sits in the driver before the port is opened.
        const int fd = ::open(sim.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        const QByteArray frame = frames::getsysinfo();
        QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
        QVERIFY(sim.waitForCommands(1, 1000));
        int waiting = 0;
        QTRY_VERIFY((::ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= RecordSize));
        ::close(fd);

        sim.setSilent(true);
        QVERIFY(session().openLink(sim.portPath()));
        QVERIFY(!session().requestConfig());
        QCOMPARE(session().CANcfg.toByteArray(), CanConfig().toByteArray());
    }
};

QTEST_GUILESS_MAIN(TestReceive)
#include "tst_receive.moc"
