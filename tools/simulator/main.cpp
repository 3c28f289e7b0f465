// SPDX-License-Identifier: Apache-2.0
// zelvan-sim: a simulated bridge/repeater device on a pseudo-terminal.
// Prints the port to open as its first line and runs until SIGINT, SIGTERM or
// SIGHUP, which close the pty and remove the --link symlink.

#include "bit_timing.h"
#include "product_model.h"
#include "sim_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

bool parseNumber(const QString &text, quint32 *value)
{
    bool ok = false;
    *value = text.toUInt(&ok, 0); // accepts 0x... as well as decimal
    return ok;
}

bool parseVersion(const QString &text, quint8 version[3])
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("v?([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 3; ++i) {
        const uint number = match.captured(i + 1).toUInt();
        if (number > 255)
            return false;
        version[i] = quint8(number);
    }
    return true;
}

// "CH2=500000": a channel and the bit rate of the bus behind it.
bool parseBus(const QString &text, int *channel, double *bitRate)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("CH([0-9]{1,2})=(.+)")),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    *channel = match.captured(1).toInt();
    bool ok = false;
    *bitRate = match.captured(2).toDouble(&ok);
    return ok && std::isfinite(*bitRate) && *bitRate > 0;
}

// What a bus behind a channel means for the device as it starts, e.g.
// "CH1: bus at 500000 bit/s, 10 frames a second; controller at 250000 bit/s:
// out of step (the rates may differ by 0.625 %)".
QString busText(const SimDevice &device, int channel, double busRate)
{
    const BitTimingFields timing = BitTimingFields::of(bitTimingWord(device.configRecord(), channel));
    return QStringLiteral("CH%1: bus at %2 bit/s, %3 frames a second; controller at %4 bit/s: %5 "
                          "(the rates may differ by %6 %)")
        .arg(channel)
        .arg(bitRateText(busRate))
        .arg(device.traffic())
        .arg(bitRateText(timing.bitRate()))
        .arg(timing.keepsInStepWith(busRate) ? QStringLiteral("in step") : QStringLiteral("out of step"))
        .arg(100 * timing.oscillatorTolerance().rateDifference(), 0, 'g', 3);
}

// "0x0107 (four-channel) or 0x0108 (two-channel)", from the product table.
QString productTypeChoices()
{
    QStringList choices;
    for (const ProductModel &model : ProductModels)
        choices << QStringLiteral("%1 (%2)").arg(productTypeLiteral(model.type), QLatin1String(model.name));
    return choices.join(QLatin1String(" or "));
}

// An option's description with the value it takes when not given.
QString withDefault(const QString &description, const QString &value)
{
    return QStringLiteral("%1 (default: %2)").arg(description, value);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "zelvan-sim: %s\n", qPrintable(message));
    return 2;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvan-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVAN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated CAN bridge/repeater device on a pseudo-terminal. Prints the port to\n"
        "open, then serves it until interrupted."));
    // Not addHelpOption(): its --help-all would only list Qt's own options.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help and exits."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Displays the version and exits."));
    // The defaults are the identity a device has before anything is set.
    const SimIdentity factory;
    const QString defaultModel = productTypeLiteral(factory.productType);
    const QString defaultFirmware =
        QStringLiteral("%1.%2.%3").arg(factory.fwMajor).arg(factory.fwMinor).arg(factory.fwPatch);
    const QString defaultComponent = QString::number(factory.componentId);
    const QString defaultSerial = QString::number(factory.serialNo);
    const QCommandLineOption modelOption(QStringLiteral("model"),
        withDefault(QStringLiteral("Product type: %1.").arg(productTypeChoices()), defaultModel),
        QStringLiteral("type"), defaultModel);
    const QCommandLineOption firmwareOption(QStringLiteral("firmware"),
        withDefault(QStringLiteral("Firmware version major.minor.patch."), defaultFirmware),
        QStringLiteral("version"), defaultFirmware);
    const QCommandLineOption componentOption(QStringLiteral("component"),
        withDefault(QStringLiteral("Component number."), defaultComponent), QStringLiteral("number"),
        defaultComponent);
    const QCommandLineOption serialOption(QStringLiteral("serial"),
        withDefault(QStringLiteral("Serial number."), defaultSerial), QStringLiteral("number"), defaultSerial);
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Create a symlink at this path to the port (removed on exit)."),
        QStringLiteral("path"));
    const QCommandLineOption pacedOption(QStringLiteral("paced"),
        QStringLiteral("Send and receive no faster than a 38400 bit/s line."));
    const QCommandLineOption busOption(QStringLiteral("bus"),
        withDefault(QStringLiteral("A CAN bus at RATE bit/s behind channel n; may be given for "
                                   "each channel. A controller out of step with its bus counts "
                                   "errors."), QStringLiteral("no bus")),
        QStringLiteral("CHn=RATE"));
    const QString defaultTraffic = QString::number(SimBuses::DefaultTraffic);
    const QCommandLineOption trafficOption(QStringLiteral("traffic"),
        withDefault(QStringLiteral("Frames a second on each bus, 0 to %1.").arg(SimBuses::MaxTraffic),
                    defaultTraffic),
        QStringLiteral("N"), defaultTraffic);
    const QCommandLineOption keepCountersOption(QStringLiteral("keep-counters"),
        withDefault(QStringLiteral("Keep the error counters across a configuration write."),
                    QStringLiteral("a write restarts the controllers")));
    parser.addOptions({helpOption, versionOption, modelOption, firmwareOption, componentOption, serialOption,
                       linkOption, pacedOption, busOption, trafficOption, keepCountersOption});
    parser.process(app);
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("zelvan-sim %s\n", ZELVAN_VERSION);
        return 0;
    }

    quint32 model = 0;
    if (!parseNumber(parser.value(modelOption), &model) || !findProductModel(model))
        return fail(QStringLiteral("--model must be %1").arg(productTypeChoices()));
    quint8 version[3] = {};
    if (!parseVersion(parser.value(firmwareOption), version))
        return fail(QStringLiteral("--firmware must look like 1.2.3, each number 0 to 255"));
    quint32 component = 0;
    quint32 serial = 0;
    if (!parseNumber(parser.value(componentOption), &component))
        return fail(QStringLiteral("--component must be an unsigned 32-bit number"));
    if (!parseNumber(parser.value(serialOption), &serial))
        return fail(QStringLiteral("--serial must be an unsigned 32-bit number"));
    quint32 traffic = 0;
    if (!parseNumber(parser.value(trafficOption), &traffic) || traffic > quint32(SimBuses::MaxTraffic))
        return fail(QStringLiteral("--traffic must be a number of frames a second, 0 to %1").arg(SimBuses::MaxTraffic));
    const int channels = channelCount(model);
    QMap<int, double> buses;
    for (const QString &value : parser.values(busOption)) {
        int channel = 0;
        double bitRate = 0;
        if (!parseBus(value, &channel, &bitRate))
            return fail(QStringLiteral("--bus must look like CH1=500000: a channel and a bit rate above 0 in bit/s"));
        if (channel < 1 || channel > channels)
            return fail(QStringLiteral("--bus CH%1: product type %2 has channels CH1 to CH%3")
                            .arg(channel).arg(productTypeLiteral(model)).arg(channels));
        if (buses.contains(channel))
            return fail(QStringLiteral("--bus CH%1 is given twice").arg(channel));
        buses.insert(channel, bitRate);
    }

    // Block the signals before the device thread starts, so that it inherits
    // the mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimDevice device;
    device.setProductType(model);
    device.setFirmwareVersion(version[0], version[1], version[2]);
    device.setComponentId(component);
    device.setSerialNumber(serial);
    device.setPaced(parser.isSet(pacedOption));
    device.setTraffic(int(traffic));
    device.setKeepsCountersOnWrite(parser.isSet(keepCountersOption));
    for (auto bus = buses.cbegin(); bus != buses.cend(); ++bus)
        device.attachBus(bus.key(), bus.value());
    if (!device.start(parser.value(linkOption)))
        return fail(device.errorString());

    std::printf("%s\n", qPrintable(device.portPath()));
    std::fflush(stdout);
    std::fprintf(stderr, "zelvan-sim: product type %04x on %s%s\n", unsigned(model),
                 qPrintable(device.slavePath()), device.isPaced() ? ", paced" : "");
    for (auto bus = buses.cbegin(); bus != buses.cend(); ++bus)
        std::fprintf(stderr, "zelvan-sim: %s\n", qPrintable(busText(device, bus.key(), bus.value())));

    int received = 0;
    sigwait(&stopSignals, &received);
    device.stop();
    return 0;
}
