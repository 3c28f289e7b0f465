// SPDX-License-Identifier: Apache-2.0
#include "pelo.h"
#include "program_options.h"
#include "startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    {
        // --help and --version are answered before the window's application
        // object exists, so that they work on a terminal without a display.
        QCoreApplication console(argc, argv);
        if (const std::optional<QString> text = helpOrVersionText(QCoreApplication::arguments())) {
            std::fputs(text->toLocal8Bit().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    QApplication app(argc, argv);
    prepareApplication(app);
    Pelo window;
    window.show();
    return app.exec();
}
