// SPDX-License-Identifier: MIT
#include <QApplication>

#include "FloorWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FloorWindow window;
    window.show();
    return app.exec();
}
