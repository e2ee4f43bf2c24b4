// SPDX-License-Identifier: MIT
#include "TitleBar.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "Contrast.h"

namespace ipblocks::ui {

namespace {

// Draws a window's title bar and its two buttons by hand, and carries clicks, drags and changes
// between the bar and that window. The constructor makes the buttons as children, wires them to
// the window and watches it for changes that call for a repaint. resizeEvent places the buttons
// and paintEvent fits the title into the space they leave, so painting relies on positions set
// earlier. Colours are read from the palette at each paint. With a bar height of 28, a button is
// 22 pixels square.
constexpr int kButtonSize = TitleBar::kHeight - 6;
constexpr int kIconSize = 16;
constexpr int kMargin = 6;

// WCAG's least contrast for the parts of a control that say what it does.
constexpr double kControlContrast = 3.0;

// Blends each channel in a straight line, 0 giving `from` and 1 giving `to`: from 240 towards 0 by
// 0.3 gives 168. Alpha is not carried over, so the result is opaque.
QColor Mixed(const QColor& from, const QColor& to, double amount) {
    const auto mix = [amount](double a, double b) {
        return static_cast<float>(a + (b - a) * amount);
    };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// A title bar button that draws its own glyph, in the palette's colours:
// the style's title bar icons are drawn for a light bar whatever the palette.
class TitleBarButton : public QAbstractButton {
public:
    enum class Glyph { Minimize, Close };

    TitleBarButton(Glyph glyph, const char* name, const QString& accessibleName, QWidget* parent)
        : QAbstractButton(parent), glyph_(glyph) {
        setObjectName(QString::fromLatin1(name));
        setAccessibleName(accessibleName);
        setToolTip(accessibleName);
        setFocusPolicy(Qt::NoFocus);  // as a title bar's buttons are
        resize(kButtonSize, kButtonSize);
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The group follows the window, not the button, so that the bar and its buttons change
        // colour together.
        const QPalette::ColorGroup group =
            window()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const QColor bar = palette().color(group, QPalette::Button);
        const QColor text = palette().color(group, QPalette::ButtonText);
        // Hovered and pressed, the button is shaded towards the text colour.
        const QColor fill = isDown()   ? Mixed(bar, text, 0.3)
                            : hovered_ ? Mixed(bar, text, 0.15)
                                       : bar;
        painter.fillRect(rect(), fill);

        QColor ink = text;
        // The test is against the fill as shaded, not the plain bar: shading moves the background
        // towards the text colour and so can make the glyph fainter.
        if (ContrastRatio(ink, fill) < kControlContrast) {
            ink = ContrastRatio(Qt::white, fill) > ContrastRatio(Qt::black, fill) ? Qt::white
                                                                                  : Qt::black;
        }
        // 10 pixels across, strokes 2 wide, centred.
        const QRectF box(width() / 2.0 - 5, height() / 2.0 - 5, 10, 10);
        if (glyph_ == Glyph::Minimize) {
            painter.fillRect(QRectF(box.left(), box.bottom() - 2, box.width(), 2), ink);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
        }
    }

private:
    Glyph glyph_;
    bool hovered_ = false;
};

}  // namespace

TitleBar::TitleBar(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("TitleBar"));
    // Qt no longer clears the background with this set, so paintEvent must cover the whole
    // rectangle on its own.
    setAttribute(Qt::WA_OpaquePaintEvent);
    minimize_ = new TitleBarButton(TitleBarButton::Glyph::Minimize, "TitleBarMinimize",
                                   QStringLiteral("Minimize"), this);
    close_ = new TitleBarButton(TitleBarButton::Glyph::Close, "TitleBarClose",
                                QStringLiteral("Close"), this);
    connect(minimize_, &QAbstractButton::clicked, window, &QWidget::showMinimized);
    connect(close_, &QAbstractButton::clicked, window, &QWidget::close);
    // The title and the icon are the window's, as they change.
    window->installEventFilter(this);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange ||
        event->type() == QEvent::ActivationChange) {
        update();
    }
    // The base class returns false here, so the window still gets the events that were looked at.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // For a bar 400 wide and 28 high, y is 3, the close button is at x = 375 and the minimize
    // button at x = 353, touching it.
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
    // QRect's right() is the last pixel inside, 21 for the icon. With the minimize button at 353
    // the text starts at 27 and is 320 wide, which leaves kMargin free on both sides.
    const QRect text(icon.right() + kMargin, 0, minimize_->x() - icon.right() - 2 * kMargin,
                     height());
    painter.drawText(
        text, Qt::AlignCenter,
        painter.fontMetrics().elidedText(window->windowTitle(), Qt::ElideRight, text.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // There is no window handle until the native window exists. The window system carries out the
    // move from here on, so no mouse move handler is needed.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace ipblocks::ui
