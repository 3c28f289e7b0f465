// SPDX-License-Identifier: Apache-2.0
#include "startup.h"
#include "port_list.h"
#include "stop_on_signal.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

void prepareApplication(const QApplication &app)
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("macintosh")))
        QApplication::setStyle(style);
    add_port_names(app.arguments().mid(1));
    quitOnStopSignal();
}
