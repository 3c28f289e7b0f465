#include "pelo.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    Pelo window;
    window.show();
    return app.exec();
}
