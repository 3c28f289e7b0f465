#include "startup.h"
#include "port_list.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

void prepareApplication(const QApplication &app)
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("macintosh")))
        QApplication::setStyle(style);
    add_port_names(app.arguments().mid(1));
}
