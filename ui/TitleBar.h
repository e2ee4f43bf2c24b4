// SPDX-License-Identifier: MIT
#pragma once

#include <QStyle>
#include <QWidget>

class QToolButton;

namespace ipblocks::ui {

// The window's own title bar, where the platform draws none that fits it: on
// Wayland, Qt's decorations need an OpenGL (EGL) driver loaded only for them,
// and offer a maximize button that a window of fixed size cannot honour. It
// shows the window's icon and title, a minimize and a close button, and
// moves the window when dragged.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    // Placed at the top of `window`, which it titles.
    explicit TitleBar(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(const char* name, const QString& accessibleName,
                           QStyle::StandardPixmap icon);

    QToolButton* minimize_;
    QToolButton* close_;
};

}  // namespace ipblocks::ui
