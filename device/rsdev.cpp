#include "rsdev.h"

RsDev::RsDev(const QString &port_name, QObject *parent)
    : QSerialPort(port_name, parent)
{
    setBaudRate(QSerialPort::Baud38400);
    setFlowControl(QSerialPort::NoFlowControl);
    setParity(QSerialPort::NoParity);
    setStopBits(QSerialPort::OneStop);
    setDataBits(QSerialPort::Data8);
    // No cap here: the reply reader bounds what it keeps of a reply.
    setReadBufferSize(0);
}

bool RsDev::openLink()
{
    if (!open(QIODevice::ReadWrite))
        return false;
    // Bytes a device sent before we opened the port are not a reply to us.
    clear(QSerialPort::AllDirections);
    return true;
}

void RsDev::send(const QByteArray &frame, Command command)
{
    if (write(frame) > 0)
        m_bytesSent += frame.size();
    // Push the frame to the driver now instead of waiting for the event loop.
    flush();
    pending_cmd = command;
}

void RsDev::getsysinfo() { send(frames::getsysinfo(), CmdGetSysInfo); }
void RsDev::getcfg() { send(frames::getcfg(), CmdGetCfg); }
void RsDev::getcfs(int block) { send(frames::getcfs(block), CmdGetCfs); }
void RsDev::getsystat() { send(frames::getsystat(), CmdGetSystat); }
void RsDev::setcfg(const char *data, int len) { send(frames::setcfg(data, len), CmdSetCfg); }
void RsDev::setcfs(const char *data, int len, int block) { send(frames::setcfs(data, len, block), CmdSetCfs); }

qint64 RsDev::read_reply(char *buffer, qint64 capacity)
{
    if (!isOpen())
        return -1;
    const qint64 n = readLine(buffer, capacity);
    if (n > 0)
        m_bytesReceived += n;
    return n;
}
