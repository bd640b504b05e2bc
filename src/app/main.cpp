#include "core/shell/AppIdentity.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tarnwick::applyApplicationIdentity();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
