// SPDX-License-Identifier: MIT
#include "BevelPanel.h"

#include <QPainter>

namespace ipblocks::ui {

namespace {

// Top and left edges in `topLeft`, bottom and right in `bottomRight`.
void DrawBevel(QPainter& painter, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) {
    setContentsMargins(2, 2, 2, 2);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    DrawBevel(painter, rect(), p.color(QPalette::Light), p.color(QPalette::Dark));
    DrawBevel(painter, rect().adjusted(1, 1, -1, -1), p.color(QPalette::Dark),
              p.color(QPalette::Light));
}

}  // namespace ipblocks::ui
