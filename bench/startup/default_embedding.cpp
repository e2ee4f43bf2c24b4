// SPDX-License-Identifier: MIT
// The browser's cost, the default way: the floor window with a QWebEngineView
// made in the constructor and loading the banner straight away.
// usage: default_embedding URL
#include <unistd.h>
#include <QApplication>
#include <QWebEngineView>

#include "FloorWindow.h"

class EmbeddingWindow : public FloorWindow {
public:
    explicit EmbeddingWindow(const QUrl& url) {
        auto* view = new QWebEngineView(this);
        view->setGeometry(2, 294, 544, 103);
        view->load(url);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    EmbeddingWindow window(QUrl(app.arguments().value(1)));
    window.show();
    return app.exec();
}
