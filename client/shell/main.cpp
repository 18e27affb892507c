#include "client/shell/ClientMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The home page's charts run in Qt WebEngine, which shares the OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return runClient(app);
}
