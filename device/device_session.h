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

    bool isWrite() const { return kind == WriteBlock || kind == WriteConfig; }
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

// The device and what it holds: the link, the last exchange's reply and the four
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

    // What the session asked for in its last exchange and what came back,
    // read once from the bytes received: the completeness check, the strict
    // checks, storage and the callers' diagnostics all take it from here.
    struct Reply
    {
        Command command = CmdGetSysInfo;  // the command sent
        int requestedBlock = 0;           // the block asked for, for a block command
        QByteArray received;              // the bytes received in answer, as they came
        int block = 0;                    // the reply frame's block byte
        int payloadSize = -1;             // its payload length, -1 while no frame was taken
        QByteArray payload;               // its payload
        QByteArray unexpected;            // StrayBytes, ExtraBytes: the bytes that belonged to no reply
        Failure failure = Failure::None;
    };

    DeviceSession() = default;
    ~DeviceSession() override;

    // Drops any link, then creates one for the port and opens it. When the port
    // does not open the unopened link is kept and false is returned;
    // link()->openFailure() says why.
    bool openLink(const QString &portName);
    void closeLink();
    // The link, nullptr before openLink and after closeLink.
    const RsDev *link() const { return m_link; }

    // One exchange: the command's frame (its block byte and payload where its
    // row of Commands[] has them) goes out and its reply is waited for, checked
    // and stored. The only way a command reaches the device.
    bool exchange(Command command, int block = 0, const QByteArray &payload = {});

    // Whether the bytes received so far hold a valid reply frame.
    bool has_readed() const;
    // Waits for, checks and stores the reply to the command last sent.
    bool receive();
    const Reply &lastReply() const { return m_reply; }
    Failure lastFailure() const { return m_reply.failure; }
    // The payload length of the last reply frame taken, -1 before any.
    int lastPayloadSize() const { return m_reply.payloadSize; }
    const QByteArray &unexpectedBytes() const { return m_reply.unexpected; }

    // The steps receive() takes, for callers that feed bytes themselves:
    // expectReply starts a reply to the command without sending it,
    // addReplyBytes takes a piece and tells whether the reply is whole, and
    // storeReply puts it where it belongs. lineSilent tells whether the
    // silence limit has passed since the last bytes came: only then does a
    // frame shorter than a record count as the whole reply. storeReply is
    // false when the reply does not fit (a filter block other than the one
    // asked for, or not 128 bytes).
    void expectReply(Command command, int block = 0);
    bool addReplyBytes(const QByteArray &bytes, bool lineSilent);
    bool storeReply();

    using Progress = std::function<void(const TransferStep &)>;
    // Record first, then blocks 1 to 16; the result tells whether the
    // record's filter layout fits the image.
    TransferResult upload(const Progress &progress = {});
    // Blocks 1 to 16 as the image holds them, then the record.
    TransferResult download(const Progress &progress = {});

    // Defaults into the record, the lists packed into an erased image, both
    // to the device, a pause while the device takes them, then everything
    // read back.
    TransferResult factoryReset(const FilterLists &lists, const Progress &progress = {});

    static constexpr int FactoryResetPauseMs = 1000;

    // The four device records: what the device last sent, or what the
    // session last wrote or was given to write.
    const SysInfoRecord &identity() const { return m_identity; }
    const CanConfig &configuration() const { return m_configuration; }
    const StatusRecord &status() const { return m_status; }
    const FilterImage &filterImage() const { return m_filterImage; }
    // What the next download() writes.
    void setConfiguration(const CanConfig &cfg) { m_configuration = cfg; }
    void setFilterImage(const FilterImage &image) { m_filterImage = image; }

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
    // Factory settings into the record, and an erased filter image.
    void applyFactoryDefaults();
    bool fail(Failure why);
    bool linkDown();
    void waitForBytes(int ms);
    bool bytesWaiting();
    bool lineIsQuiet();
    QByteArray takeBytesUntilQuiet();
    bool replyComplete(bool lineSilent);
    bool acceptStrictly();

    RsDev *m_link = nullptr;
    Reply m_reply;
    SysInfoRecord m_identity;
    CanConfig m_configuration;
    StatusRecord m_status;
    FilterImage m_filterImage;
};

// The records the replies are stored in are as long as the command table's payloads.
static_assert(SysInfoRecord::Size == RecordSize && CanConfig::Size == RecordSize && StatusRecord::Size == RecordSize);
static_assert(FilterImage::Size == FilterImageSize && FilterImage::BlockSize == FilterBlockSize
              && FilterImage::Blocks == FilterBlockCount);
