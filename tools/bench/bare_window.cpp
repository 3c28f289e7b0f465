// SPDX-License-Identifier: Apache-2.0
// The yardstick for start-up time and memory: an empty Qt main window built
// with the same flags as the program, or with one label when a text is given
// (the least any window that shows text pays for fonts). Prints
// "shown <peak-kB>" once exposed.
#include "probe_report.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc > 1)
        window.setCentralWidget(new QLabel(app.arguments().at(1)));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    reportPeakMemory("shown");
    return 0;
}
