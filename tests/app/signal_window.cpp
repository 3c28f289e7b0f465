// SPDX-License-Identifier: Apache-2.0
// The program's window, started as main() starts it, that chooses the port
// given as its first argument as soon as its event loop runs: a real process
// for tests to send signals to while it talks to the device.
#include "pelo.h"
#include "startup.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    Pelo window;
    window.show();
    const QString port = QApplication::arguments().value(1);
    QTimer::singleShot(0, &window, [&window, port] {
        auto *combo = window.findChild<QComboBox *>(QStringLiteral("comboBox_port"));
        const int index = combo->findText(port);
        if (index <= 0)
            QCoreApplication::exit(2);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    });
    return app.exec();
}
