// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "filter_image.h"
#include "filter_lists.h"
#include "rsdev.h"
#include "status_record.h"
#include "sysinfo_record.h"

#include <QByteArray>
#include <QObject>

#include <functional>

// One step of a configuration transfer, reported before its exchange starts.
struct TransferStep
{
    enum Kind { ReadConfig, ReadBlock, WriteBlock, WriteConfig, Pause };
    Kind kind = ReadConfig;
    int block = 0;     // 1..16 for the block steps
    int index = 0;     // 1-based position of the step in its transfer
    int total = 0;     // steps of the whole transfer
};

// Where a transfer stopped, and what a complete read found.
struct TransferResult
{
    bool ok = true;
    TransferStep failedStep;
    // A read of the whole configuration: the record's filter layout fits the
    // image read with it. When it does not, the filter tables are empty.
    bool filterLayoutFits = true;
};

// The device and what it holds: the link, the receive buffer and the four
// device records. It runs the command exchanges and the transfers, one at a
// time, without widgets, and says by name what each stored reply brought.
// Its signals are emitted inside the exchange, as soon as the record is in
// place; the session may live on any thread.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    // Why the last receive() failed. StrayBytes, ExtraBytes and WrongLength
    // only with strictReplies.
    enum class Failure { None, NoLink, Silence, Overrun, BadBlock, LinkLost, Interrupted, StrayBytes, ExtraBytes,
                         WrongLength };

    // Bounds of one reply wait.
    struct Limits
    {
        int pollMs = 50;                // wait after an empty poll
        int silentPolls = 20;           // consecutive empty polls that end the wait
        int settleMs = 50;              // quiet time that ends the bytes taken as belonging to no reply
        qsizetype maxBufferBytes = 4096;  // bytes kept without a valid reply before giving up
        int maxWaitMs = 5000;           // overall bound while bytes keep coming
    };

    DeviceSession() = default;
    ~DeviceSession() override;

    // Drops any link, then creates one for the port and opens it. When the port
    // does not open the unopened link is kept and false is returned;
    // dev->openFailure() says why.
    bool openLink(const QString &portName);
    void closeLink();

    // Checks rx_buf for a valid reply frame; on success cuts it to the payload
    // and sets reply_block.
    bool has_readed();
    // Waits for, checks and stores the reply to the command last sent.
    bool receive();
    Failure lastFailure() const { return m_failure; }
    // The payload length of the last reply frame found, -1 before any.
    int lastPayloadSize() const { return m_payloadSize; }
    // StrayBytes, ExtraBytes: the bytes that belonged to no reply.
    const QByteArray &unexpectedBytes() const { return m_unexpected; }

    // The two steps receive() takes on every piece of a reply, for callers
    // that feed bytes themselves. lineSilent tells whether the silence limit
    // has passed since the last bytes came: only then does a frame shorter
    // than a record count as the whole reply.
    bool replyComplete(quint32 command, bool lineSilent) const;
    // Stores the complete reply in rx_buf where it belongs; false when it does
    // not fit (a filter block other than the one asked for, or not 128 bytes).
    bool storeReply(quint32 command);
    void setRequestedBlock(int block) { m_requestedBlock = block; }

    // Empty the buffer, send, receive: one exchange.
    bool requestSysInfo();
    bool requestConfig();
    bool requestBlock(int block);
    bool requestStatus();
    bool writeBlock(int block);
    bool writeConfig();

    using Progress = std::function<void(const TransferStep &)>;
    // Record first, then blocks 1 to 16; the result tells whether the
    // record's filter layout fits the image.
    TransferResult upload(const Progress &progress = {});
    // Blocks 1 to 16 as the image holds them, then the record.
    TransferResult download(const Progress &progress = {});

    // Factory settings into the record, and an erased filter image.
    void applyFactoryDefaults();
    // Defaults into the record, the lists packed into an erased image, both
    // to the device, a pause while the device takes them, then everything
    // read back.
    TransferResult factoryReset(const FilterLists &lists, const Progress &progress = {});

    static constexpr int FactoryResetPauseMs = 1000;

    RsDev *dev = nullptr;
    QByteArray rx_buf;
    int reply_block = 0;
    SysInfoRecord sysinfo;
    CanConfig CANcfg;
    StatusRecord status;
    FilterImage filter_image;

    Limits limits;
    // Each exchange judged on its own reply alone, for callers that must not
    // take a wrong reply for a right one: bytes that wait before a command
    // goes out fail it unsent (StrayBytes), bytes right after a reply fail
    // the exchange (ExtraBytes), and an identity or configuration record that
    // is not exactly a record long, or a status record longer than one, is
    // refused (WrongLength). Refused replies are not stored.
    bool strictReplies = false;

signals:
    // The reply to getsysinfo, getcfg or getsystat is in its record.
    void identityLoaded();
    void configurationLoaded();
    void statusLoaded();
    // The last filter block is stored: the image holds what the device sent.
    void filterImageComplete();

private:
    bool fail(Failure why);
    bool linkDown();
    bool exchange(const std::function<void(RsDev &)> &send);
    void waitForBytes(int ms);
    bool lineIsQuiet();
    QByteArray takeBytesUntilQuiet();
    bool acceptStrictly(quint32 command);

    Failure m_failure = Failure::None;
    int m_requestedBlock = 0;
    int m_payloadSize = -1;
    QByteArray m_unexpected;
};
