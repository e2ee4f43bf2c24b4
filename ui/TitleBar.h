// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QAbstractButton;

namespace ipblocks::ui {

// The window's own title bar, where the platform draws none that fits it: on
// Wayland, Qt's decorations need an OpenGL (EGL) driver loaded only for them,
// and offer a maximize button that a window of fixed size cannot honour. It
// shows the window's icon and title, a minimize and a close button, and
// moves the window when dragged. The buttons draw their glyphs in the
// palette's button text colour, or black or white where that would be faint
// (below WCAG's 3:1 for controls) on the bar, hovered or pressed.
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
    QAbstractButton* minimize_;
    QAbstractButton* close_;
};

}  // namespace ipblocks::ui
