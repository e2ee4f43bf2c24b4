// SPDX-License-Identifier: MIT
#include "TitleBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace ipblocks::ui {

namespace {

constexpr int kButtonSize = TitleBar::kHeight - 6;
constexpr int kIconSize = 16;
constexpr int kMargin = 6;

}  // namespace

TitleBar::TitleBar(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("TitleBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    minimize_ =
        AddButton("TitleBarMinimize", QStringLiteral("Minimize"), QStyle::SP_TitleBarMinButton);
    close_ = AddButton("TitleBarClose", QStringLiteral("Close"), QStyle::SP_TitleBarCloseButton);
    connect(minimize_, &QToolButton::clicked, window, &QWidget::showMinimized);
    connect(close_, &QToolButton::clicked, window, &QWidget::close);
    // The title and the icon are the window's, as they change.
    window->installEventFilter(this);
}

QToolButton* TitleBar::AddButton(const char* name, const QString& accessibleName,
                                 QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setIcon(style()->standardIcon(icon, nullptr, this));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // as a title bar's buttons are
    button->resize(kButtonSize, kButtonSize);
    return button;
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange ||
        event->type() == QEvent::ActivationChange) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int y = (height() - kButtonSize) / 2;
    close_->move(width() - kMargin / 2 - kButtonSize, y);
    minimize_->move(close_->x() - kButtonSize, y);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QWidget* window = this->window();
    const QPalette::ColorGroup group =
        window->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect(), palette().color(group, QPalette::Button));
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());

    const QRect icon(kMargin, (height() - kIconSize) / 2, kIconSize, kIconSize);
    window->windowIcon().paint(&painter, icon);
    painter.setPen(palette().color(group, QPalette::ButtonText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QRect text(icon.right() + kMargin, 0, minimize_->x() - icon.right() - 2 * kMargin,
                     height());
    painter.drawText(
        text, Qt::AlignCenter,
        painter.fontMetrics().elidedText(window->windowTitle(), Qt::ElideRight, text.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace ipblocks::ui
