// SPDX-License-Identifier: Apache-2.0
// Renders the main window, connected to a simulated device, into one PNG per
// page: a quick look at the program without a display.
#include "pelo.h"
#include "port_list.h"
#include "product_model.h"
#include "sim_device.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a PNG of each page of the window, connected to a simulated device."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("english"), QStringLiteral("Switch the window to English first.")});
    parser.addOption({QStringLiteral("model"), QStringLiteral("Product type of the device."), QStringLiteral("type"),
                      productTypeLiteral(ProductFourChannel)});
    parser.addPositionalArgument(QStringLiteral("directory"), QStringLiteral("Where to write the PNG files."));
    parser.process(app);
    const QString outDir = parser.positionalArguments().value(0, QStringLiteral("."));

    QTemporaryDir dir;
    SimDevice device;
    device.setProductType(parser.value(QStringLiteral("model")).toUInt(nullptr, 0));
    device.setFirmwareVersion(1, 2, 3);
    device.setComponentId(1234);
    device.setSerialNumber(20120601);
    const QString link = dir.filePath(QStringLiteral("device"));
    if (!device.start(link))
        qFatal("cannot start the simulated device: %s", qPrintable(device.errorString()));
    add_port_names({link});

    Pelo window;
    window.show();
    QCoreApplication::processEvents();
    if (parser.isSet(QStringLiteral("english"))) {
        QMetaObject::invokeMethod(&window, "lang_en");
        QCoreApplication::processEvents();
    }
    auto *ports = window.findChild<QComboBox *>(QStringLiteral("comboBox_port"));
    ports->setCurrentIndex(ports->findText(link));
    emit ports->activated(ports->currentIndex());
    QCoreApplication::processEvents();

    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetGlobal"));
    QDir().mkpath(outDir);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString file = QDir(outDir).filePath(QStringLiteral("page%1.png").arg(page));
        if (!window.grab().save(file))
            qFatal("cannot write %s", qPrintable(file));
        printf("%s\n", qPrintable(file));
    }
    return 0;
}
