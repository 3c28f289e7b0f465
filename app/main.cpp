#include "pelo.h"
#include "port_list.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("macintosh")))
        QApplication::setStyle(style);
    // Port names on the command line (e.g. a simulated device's pseudo-terminal)
    // are offered after the ports the system lists.
    add_port_names(app.arguments().mid(1));
    Pelo window;
    window.show();
    return app.exec();
}
