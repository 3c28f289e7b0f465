// SPDX-License-Identifier: Apache-2.0
#include "device_session.h"
#include "reply_frame.h"
#include "stop_signals.h"

#include <QElapsedTimer>
#include <QThread>

#include <utility>

DeviceSession::~DeviceSession()
{
    closeLink();
}

bool DeviceSession::openLink(const QString &portName)
{
    closeLink();
    dev = new RsDev(portName);
    return dev->openLink();
}

void DeviceSession::closeLink()
{
    if (!dev)
        return;
    dev->close();
    delete dev;
    dev = nullptr;
}

bool DeviceSession::has_readed()
{
    ReplyFrame frame;
    if (!findReplyFrame(rx_buf, &frame))
        return false;
    reply_block = frame.block;
    cutToPayload(rx_buf, frame);
    return true;
}

bool DeviceSession::fail(Failure why)
{
    m_failure = why;
    return false;
}

// A port that is closed, or whose device went away, cannot answer: the
// exchange fails at once instead of polling it until the silence limit.
bool DeviceSession::linkDown()
{
    if (dev->isLost()) {
        if (dev->isOpen())
            dev->close();
        m_failure = Failure::LinkLost;
        return true;
    }
    if (!dev->isOpen()) {
        m_failure = Failure::NoLink;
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
    if (dev->isOpen() && dev->waitForReadyRead(ms))
        return;
    const qint64 rest = ms - clock.elapsed();
    if (rest > 0)
        QThread::msleep(static_cast<unsigned long>(rest));
}

bool DeviceSession::replyComplete(quint32 command, bool lineSilent) const
{
    if (isWriteCommand(command))
        return containsWriteAck(rx_buf);
    ReplyFrame frame;
    if (!findReplyFrame(rx_buf, &frame))
        return false;
    // The part of a reply that has arrived can check out as a frame of its
    // own: any run of zero bytes has the CRC 0. Records are 128 bytes, so a
    // shorter frame counts only when the device may pause no longer, that is
    // once the silence limit has passed without more bytes.
    return frame.payloadSize >= RecordSize || lineSilent;
}

bool DeviceSession::receive()
{
    m_failure = Failure::None;
    if (!dev)
        return fail(Failure::NoLink);
    if (linkDown())
        return false;

    const quint32 command = dev->pendingCmd();
    const auto accept = [this, command] { return (!strictReplies || acceptStrictly(command)) && storeReply(command); };
    QElapsedTimer clock;
    clock.start();
    int emptyPolls = 0;
    char buffer[1024];
    for (;;) {
        if (StopSignals::requested())
            return fail(Failure::Interrupted);
        const qint64 n = dev->read_reply(buffer, sizeof buffer);
        if (n <= 0) {
            if (linkDown())
                return false;
            if (++emptyPolls >= limits.silentPolls)
                return replyComplete(command, true) ? accept() : fail(Failure::Silence);
            waitForBytes(limits.pollMs);
            continue;
        }
        emptyPolls = 0;
        rx_buf.append(buffer, int(n));
        if (replyComplete(command, false))
            return accept();
        if (rx_buf.size() > limits.maxBufferBytes || clock.elapsed() > limits.maxWaitMs)
            return fail(Failure::Overrun);
    }
}

bool DeviceSession::lineIsQuiet()
{
    return dev->bytesAvailable() == 0 && !dev->waitForReadyRead(limits.settleMs);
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
        while ((n = dev->read_reply(buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
    } while (bytes.size() <= limits.maxBufferBytes && clock.elapsed() <= limits.maxWaitMs && !lineIsQuiet());
    return bytes;
}

bool DeviceSession::acceptStrictly(quint32 command)
{
    if (dev->bytesAvailable() > 0 || dev->waitForReadyRead(0)) {
        m_unexpected = takeBytesUntilQuiet();
        return fail(Failure::ExtraBytes);
    }
    // Acknowledgements carry nothing; filter blocks are checked as they are stored.
    const CommandInfo *info = commandInfo(command);
    if (!info || info->isWrite || info->hasBlock)
        return true;
    ReplyFrame frame;
    findReplyFrame(rx_buf, &frame);
    m_payloadSize = frame.payloadSize;
    if (frame.payloadSize > RecordSize || (info->exactRecord && frame.payloadSize < RecordSize))
        return fail(Failure::WrongLength);
    return true;
}

bool DeviceSession::storeReply(quint32 command)
{
    const CommandInfo *info = commandInfo(command);
    if (!info)
        return false;
    if (info->isWrite) {
        // The acknowledgement carries nothing.
        rx_buf.clear();
        return true;
    }
    if (!has_readed())
        return false;
    m_payloadSize = int(rx_buf.size());
    const QByteArray payload = std::exchange(rx_buf, QByteArray());
    switch (info->code) {
    case CmdGetSysInfo:
        sysinfo.assign(payload);
        emit identityLoaded();
        break;
    case CmdGetCfg:
        CANcfg.assign(payload);
        emit configurationLoaded();
        break;
    case CmdGetCfs:
        // A block other than the one asked for would leave the asked-for block
        // stale while the transfer carried on as if it had been read.
        if (reply_block != m_requestedBlock || !filter_image.storeBlock(reply_block, payload))
            return fail(Failure::BadBlock);
        if (reply_block == FilterImage::Blocks)
            emit filterImageComplete();
        break;
    case CmdGetSystat:
        status.storeReply(payload);
        emit statusLoaded();
        break;
    default:
        break;
    }
    return true;
}

// One exchange: an empty buffer, the command, its reply.
bool DeviceSession::exchange(const std::function<void(RsDev &)> &send)
{
    if (!dev)
        return fail(Failure::NoLink);
    if (StopSignals::requested())
        return fail(Failure::Interrupted);
    rx_buf.clear();
    if (linkDown())
        return false;
    m_payloadSize = -1;
    m_unexpected.clear();
    if (strictReplies && dev->isOpen() && (dev->bytesAvailable() > 0 || dev->waitForReadyRead(0))) {
        m_unexpected = takeBytesUntilQuiet();
        return fail(Failure::StrayBytes);
    }
    // Bytes that came before the command goes out answer an earlier one (a
    // reply or acknowledgement sent twice); left waiting, they would pass for
    // this command's answer.
    if (dev->isOpen())
        dev->clear(QSerialPort::Input);
    send(*dev);
    return receive();
}

bool DeviceSession::requestSysInfo()
{
    return exchange([](RsDev &link) { link.getsysinfo(); });
}

bool DeviceSession::requestConfig()
{
    return exchange([](RsDev &link) { link.getcfg(); });
}

bool DeviceSession::requestBlock(int block)
{
    m_requestedBlock = block;
    return exchange([block](RsDev &link) { link.getcfs(block); });
}

bool DeviceSession::requestStatus()
{
    return exchange([](RsDev &link) { link.getsystat(); });
}

bool DeviceSession::writeBlock(int block)
{
    if (!FilterImage::isBlockNumber(block))
        return fail(Failure::BadBlock);
    const QByteArray data = filter_image.block(block);
    return exchange([&](RsDev &link) { link.setcfs(data.constData(), int(data.size()), block); });
}

bool DeviceSession::writeConfig()
{
    const QByteArray data = CANcfg.toByteArray();
    return exchange([&](RsDev &link) { link.setcfg(data.constData(), int(data.size())); });
}

TransferResult DeviceSession::upload(const Progress &progress)
{
    const int total = 1 + FilterImage::Blocks;
    TransferStep step{TransferStep::ReadConfig, 0, 1, total};
    if (progress)
        progress(step);
    if (!requestConfig())
        return {false, step};
    for (int k = 1; k <= FilterImage::Blocks; ++k) {
        step = {TransferStep::ReadBlock, k, 1 + k, total};
        if (progress)
            progress(step);
        if (!requestBlock(k))
            return {false, step};
    }
    TransferResult read;
    read.filterLayoutFits = CANcfg.layoutFits();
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
        if (!writeBlock(k))
            return {false, step};
    }
    step = {TransferStep::WriteConfig, 0, total, total};
    if (progress)
        progress(step);
    if (!writeConfig())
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
    lists.pack(filter_image);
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
    CANcfg.applyFactoryDefaults();
    filter_image.fill(0xFF);
}
