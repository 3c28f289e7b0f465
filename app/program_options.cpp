// SPDX-License-Identifier: Apache-2.0
#include "program_options.h"
#include "product_model.h"

#include <QCommandLineParser>

namespace {

// "0x0107 and 0x0108": every product type the program knows.
QString knownProductTypes()
{
    QStringList types;
    for (const ProductModel &model : ProductModels)
        types << productTypeLiteral(model.type);
    const QString last = types.takeLast();
    return types.isEmpty() ? last : types.join(QLatin1String(", ")) + QLatin1String(" and ") + last;
}

}

std::optional<QString> helpOrVersionText(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configures Zelvan CAN bridge/repeater devices (product types %1)\n"
        "over a serial port: bit rates, routes, acceptance filters, factory reset and\n"
        "controller status.").arg(knownProductTypes()));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOptions({help, version});
    parser.addPositionalArgument(QStringLiteral("port"),
                                 QStringLiteral("A port to offer in the port list after the system's serial ports: "
                                                "a name such as ttyUSB0, or a path such as /dev/ttyUSB0."),
                                 QStringLiteral("[port...]"));

    // Unknown options are not errors: they are port names like any other argument.
    parser.parse(arguments);
    if (parser.isSet(help))
        return parser.helpText();
    if (parser.isSet(version))
        return QStringLiteral("zelvan %1\n").arg(QStringLiteral(ZELVAN_VERSION));
    return std::nullopt;
}
