// SPDX-License-Identifier: Apache-2.0
// zelvan-sim: a simulated bridge/repeater device on a pseudo-terminal.
// Prints the port to open as its first line and runs until SIGINT, SIGTERM or
// SIGHUP, which close the pty and remove the --link symlink.

#include "product_model.h"
#include "sim_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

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
    parser.addOptions({helpOption, versionOption, modelOption, firmwareOption, componentOption, serialOption,
                       linkOption, pacedOption});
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
    if (!device.start(parser.value(linkOption)))
        return fail(device.errorString());

    std::printf("%s\n", qPrintable(device.portPath()));
    std::fflush(stdout);
    std::fprintf(stderr, "zelvan-sim: product type %04x on %s%s\n", unsigned(model),
                 qPrintable(device.slavePath()), device.isPaced() ? ", paced" : "");

    int received = 0;
    sigwait(&stopSignals, &received);
    device.stop();
    return 0;
}
