// SPDX-License-Identifier: Apache-2.0
#include "device_session.h"
#include "reply_frame.h"
#include "stop_signals.h"

#include <QElapsedTimer>
#include <QThread>


DeviceSession::~DeviceSession()
{
    closeLink();
}

bool DeviceSession::openLink(const QString &portName)
{
    closeLink();
    m_link = new RsDev(portName);
    return m_link->openLink();
}

void DeviceSession::closeLink()
{
    if (!m_link)
        return;
    m_link->close();
    delete m_link;
    m_link = nullptr;
}

bool DeviceSession::has_readed() const
{
    ReplyFrame frame;
    return findReplyFrame(m_reply.received, &frame);
}

bool DeviceSession::fail(Failure why)
{
    m_reply.failure = why;
    return false;
}

// A port that is closed, or whose device went away, cannot answer: the
// exchange fails at once instead of polling it until the silence limit.
bool DeviceSession::linkDown()
{
    if (m_link->isLost()) {
        if (m_link->isOpen())
            m_link->close();
        m_reply.failure = Failure::LinkLost;
        return true;
    }
    if (!m_link->isOpen()) {
        m_reply.failure = Failure::NoLink;
        return true;
    }
    return false;
}

// Waits up to ms for bytes; an empty poll always takes the full interval, so
// that a port in error cannot turn the silence limit into a busy loop.
void DeviceSession::waitForBytes(int ms)
{
    QElapsedTimer clock;
    clock.start();
    if (m_link->isOpen() && m_link->waitForReadyRead(ms))
        return;
    const qint64 rest = ms - clock.elapsed();
    if (rest > 0)
        QThread::msleep(static_cast<unsigned long>(rest));
}

void DeviceSession::expectReply(Command command, int block)
{
    m_reply = Reply{};
    m_reply.command = command;
    m_reply.requestedBlock = block;
}

bool DeviceSession::addReplyBytes(const QByteArray &bytes, bool lineSilent)
{
    m_reply.received.append(bytes);
    return replyComplete(lineSilent);
}

// Whether the bytes received are the whole reply; when they are, the frame is
// taken into the reply value.
bool DeviceSession::replyComplete(bool lineSilent)
{
    if (Commands[m_reply.command].isWrite)
        return containsWriteAck(m_reply.received);
    ReplyFrame frame;
    if (!findReplyFrame(m_reply.received, &frame))
        return false;
    // The part of a reply that has arrived can check out as a frame of its
    // own: any run of zero bytes has the CRC 0. Records are 128 bytes, so a
    // shorter frame counts only when the device may pause no longer, that is
    // once the silence limit has passed without more bytes.
    if (frame.payloadSize < RecordSize && !lineSilent)
        return false;
    m_reply.block = frame.block;
    m_reply.payloadSize = frame.payloadSize;
    m_reply.payload = m_reply.received.mid(frame.payloadStart(), frame.payloadSize);
    return true;
}

bool DeviceSession::receive()
{
    m_reply.failure = Failure::None;
    if (!m_link)
        return fail(Failure::NoLink);
    if (linkDown())
        return false;

    const auto accept = [this] { return (!strictReplies || acceptStrictly()) && storeReply(); };
    QElapsedTimer clock;
    clock.start();
    int emptyPolls = 0;
    char buffer[1024];
    for (;;) {
        if (StopSignals::requested())
            return fail(Failure::Interrupted);
        const qint64 n = m_link->read_reply(buffer, sizeof buffer);
        if (n <= 0) {
            if (linkDown())
                return false;
            if (++emptyPolls >= limits.silentPolls)
                return replyComplete(true) ? accept() : fail(Failure::Silence);
            waitForBytes(limits.pollMs);
            continue;
        }
        emptyPolls = 0;
        m_reply.received.append(buffer, int(n));
        if (replyComplete(false))
            return accept();
        if (m_reply.received.size() > limits.maxBufferBytes || clock.elapsed() > limits.maxWaitMs)
            return fail(Failure::Overrun);
    }
}

// Whether bytes have come that nobody has read yet.
bool DeviceSession::bytesWaiting()
{
    return m_link->bytesAvailable() > 0 || m_link->waitForReadyRead(0);
}

bool DeviceSession::lineIsQuiet()
{
    return m_link->bytesAvailable() == 0 && !m_link->waitForReadyRead(limits.settleMs);
}

// What keeps coming until the line is quiet, within the bounds of one reply wait.
QByteArray DeviceSession::takeBytesUntilQuiet()
{
    QElapsedTimer clock;
    clock.start();
    QByteArray bytes;
    char buffer[1024];
    do {
        qint64 n = 0;
        while ((n = m_link->read_reply(buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
    } while (bytes.size() <= limits.maxBufferBytes && clock.elapsed() <= limits.maxWaitMs && !lineIsQuiet());
    return bytes;
}

bool DeviceSession::acceptStrictly()
{
    if (bytesWaiting()) {
        m_reply.unexpected = takeBytesUntilQuiet();
        return fail(Failure::ExtraBytes);
    }
    // Acknowledgements carry nothing; filter blocks are checked as they are stored.
    const CommandInfo &info = Commands[m_reply.command];
    if (info.isWrite || info.hasBlock)
        return true;
    if (m_reply.payloadSize > RecordSize || (info.exactRecord && m_reply.payloadSize < RecordSize))
        return fail(Failure::WrongLength);
    return true;
}

bool DeviceSession::storeReply()
{
    const CommandInfo &info = Commands[m_reply.command];
    // The acknowledgement carries nothing.
    if (info.isWrite)
        return true;
    if (m_reply.payloadSize < 0)
        return false;
    switch (info.code) {
    case CmdGetSysInfo:
        m_identity.assign(m_reply.payload);
        emit identityLoaded();
        break;
    case CmdGetCfg:
        m_configuration.assign(m_reply.payload);
        emit configurationLoaded();
        break;
    case CmdGetCfs:
        // A block other than the one asked for would leave the asked-for block
        // stale while the transfer carried on as if it had been read.
        if (m_reply.block != m_reply.requestedBlock || !m_filterImage.storeBlock(m_reply.block, m_reply.payload))
            return fail(Failure::BadBlock);
        if (m_reply.block == FilterImage::Blocks)
            emit filterImageComplete();
        break;
    case CmdGetSystat:
        m_status.storeReply(m_reply.payload);
        emit statusLoaded();
        break;
    default:
        break;
    }
    return true;
}

bool DeviceSession::exchange(Command command, int block, const QByteArray &payload)
{
    expectReply(command, block);
    const CommandInfo &info = Commands[command];
    if (info.isWrite && info.hasBlock && !FilterImage::isBlockNumber(block))
        return fail(Failure::BadBlock);
    if (!m_link)
        return fail(Failure::NoLink);
    if (StopSignals::requested())
        return fail(Failure::Interrupted);
    if (linkDown())
        return false;
    if (strictReplies && m_link->isOpen() && bytesWaiting()) {
        m_reply.unexpected = takeBytesUntilQuiet();
        return fail(Failure::StrayBytes);
    }
    // Bytes that came before the command goes out answer an earlier one (a
    // reply or acknowledgement sent twice); left waiting, they would pass for
    // this command's answer.
    if (m_link->isOpen())
        m_link->clear(QSerialPort::Input);
    m_link->sendCommand(command, block, payload);
    return receive();
}

TransferResult DeviceSession::upload(const Progress &progress)
{
    const int total = 1 + FilterImage::Blocks;
    TransferStep step{TransferStep::ReadConfig, 0, 1, total};
    if (progress)
        progress(step);
    if (!exchange(CmdGetCfg))
        return {false, step};
    for (int k = 1; k <= FilterImage::Blocks; ++k) {
        step = {TransferStep::ReadBlock, k, 1 + k, total};
        if (progress)
            progress(step);
        if (!exchange(CmdGetCfs, k))
            return {false, step};
    }
    TransferResult read;
    read.filterLayoutFits = m_configuration.layoutFits();
    return read;
}

TransferResult DeviceSession::download(const Progress &progress)
{
    const int total = FilterImage::Blocks + 1;
    TransferStep step;
    for (int k = 1; k <= FilterImage::Blocks; ++k) {
        step = {TransferStep::WriteBlock, k, k, total};
        if (progress)
            progress(step);
        if (!exchange(CmdSetCfs, k, m_filterImage.block(k)))
            return {false, step};
    }
    step = {TransferStep::WriteConfig, 0, total, total};
    if (progress)
        progress(step);
    if (!exchange(CmdSetCfg, 0, m_configuration.toByteArray()))
        return {false, step};
    return {};
}

TransferResult DeviceSession::factoryReset(const FilterLists &lists, const Progress &progress)
{
    // One count over the whole reset: the download, the pause, the upload.
    const int writeSteps = FilterImage::Blocks + 1;
    const int total = writeSteps + 1 + 1 + FilterImage::Blocks;
    auto report = [&](int offset) -> Progress {
        if (!progress)
            return {};
        return [&progress, offset](const TransferStep &step) {
            TransferStep overall = step;
            overall.index += offset;
            overall.total = total;
            progress(overall);
        };
    };

    applyFactoryDefaults();
    lists.pack(m_filterImage);
    const TransferResult written = download(report(0));
    if (!written.ok)
        return written;
    const TransferStep pause{TransferStep::Pause, 0, writeSteps + 1, total};
    if (progress)
        progress(pause);
    if (!StopSignals::sleep(FactoryResetPauseMs)) {
        fail(Failure::Interrupted);
        return {false, pause};
    }
    return upload(report(writeSteps + 1));
}

void DeviceSession::applyFactoryDefaults()
{
    m_configuration.applyFactoryDefaults();
    m_filterImage.fill(0xFF);
}
