#include "command.h"
#include "crc16.h"

namespace {
const char Esc = 0x1B;
const char CrLf[] = "\r\n";

QByteArray keywordFrame(const char *keyword)
{
    return QByteArray(1, Esc) + keyword;
}

void appendCrcAndEnd(QByteArray &frame, const char *data, int len)
{
    const quint16 crc = crc16(reinterpret_cast<const uchar *>(data), size_t(qMax(len, 0)));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    frame.append(CrLf);
}
}

namespace frames {

QByteArray getsysinfo() { return keywordFrame("getsysinfo") + CrLf; }
QByteArray getcfg() { return keywordFrame("getcfg") + CrLf; }
QByteArray getsystat() { return keywordFrame("getsystat") + CrLf; }

QByteArray getcfs(int block)
{
    QByteArray frame = keywordFrame("getcfs");
    frame.append(char(block & 0xFF));
    return frame + CrLf;
}

QByteArray setcfg(const char *data, int len)
{
    QByteArray frame = keywordFrame("setcfg");
    frame.append(data, qMax(len, 0));
    appendCrcAndEnd(frame, data, len);
    return frame;
}

QByteArray setcfs(const char *data, int len, int block)
{
    QByteArray frame = keywordFrame("setcfs");
    frame.append(char(block & 0xFF));
    frame.append(data, qMax(len, 0));
    appendCrcAndEnd(frame, data, len);
    return frame;
}

}
