// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "Application.h"
#include "Contrast.h"
#include "Error.h"
#include "Rules.h"
#include "Shell.h"

namespace ipblocks::ui {

namespace {

// Screen readers meet the label as what it is: a link that can be pressed.
class UrlLabelAccessible : public QAccessibleWidget {
public:
    explicit UrlLabelAccessible(TUrlLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label()->text();
        if (t == QAccessible::Value) return Label()->URL();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) Label()->Activate();
    }

private:
    TUrlLabel* Label() const { return static_cast<TUrlLabel*>(widget()); }
};

// WCAG AA for normal text.
constexpr double kReadableContrast = 4.5;

// `wanted` where it can be read on `background`; otherwise the palette's
// link colour where that can; otherwise `wanted` moved towards white or
// black, whichever contrasts more with the background (on a mid grey only
// one of them reaches the threshold), until it can.
QColor Readable(const QColor& wanted, const QColor& background, const QColor& link) {
    if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
    if (ContrastRatio(link, background) >= kReadableContrast) return link;
    const QColor white(Qt::white), black(Qt::black);
    const QColor end =
        ContrastRatio(white, background) > ContrastRatio(black, background) ? white : black;
    QColor shown = wanted;
    for (int step = 1; step <= 10 && ContrastRatio(shown, background) < kReadableContrast; ++step) {
        const double t = step / 10.0;
        shown = QColor::fromRgbF(static_cast<float>(wanted.redF() * (1 - t) + end.redF() * t),
                                 static_cast<float>(wanted.greenF() * (1 - t) + end.greenF() * t),
                                 static_cast<float>(wanted.blueF() * (1 - t) + end.blueF() * t));
    }
    return shown;
}

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("ipblocks::ui::TUrlLabel") && object && object->isWidgetType()) {
        return new UrlLabelAccessible(static_cast<TUrlLabel*>(object));
    }
    return nullptr;
}

}  // namespace

TUrlLabel::TUrlLabel(QWidget* parent) : TPBLabel(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFor), true);
    (void)factoryInstalled;

    ShowColour();
    QFont font = this->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(true);
    setFont(font);
    // Reachable from the keyboard, as links are.
    setFocusPolicy(Qt::TabFocus);
}

void TUrlLabel::SetColour(const QColor& colour) {
    colour_ = colour;
    ShowColour();
}

void TUrlLabel::ShowColour() {
    QPalette shown = palette();
    const QColor readable =
        Readable(colour_, shown.color(QPalette::Window), shown.color(QPalette::Link));
    if (shown.color(QPalette::WindowText) == readable &&
        shown.isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    shown.setColor(QPalette::WindowText, readable);
    setPalette(shown);
}

void TUrlLabel::changeEvent(QEvent* event) {
    TPBLabel::changeEvent(event);
    // A new palette (a dark theme, say) may put the colour on a background
    // it cannot be read on.
    if (event->type() == QEvent::PaletteChange) ShowColour();
}

void TUrlLabel::Click() {
    emit clicked();
    if (frontend::IsBlank(url_.toStdString())) {
        throw platform::Error(
            QString::fromUtf8(frontend::kUrlNotSpecified.data(),
                              static_cast<qsizetype>(frontend::kUrlNotSpecified.size())));
    }
    platform::ShellExecute(QStringLiteral("Open"), url_);
}

void TUrlLabel::Activate() {
    platform::Application::Dispatch([this] { Click(); });
}

void TUrlLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    TPBLabel::mousePressEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    TPBLabel::mouseReleaseEvent(event);
    if (click) Activate();
}

void TUrlLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        Activate();
        return;  // accepted: Enter here opens the link, not the window's default button
    }
    TPBLabel::keyPressEvent(event);
}

void TUrlLabel::paintEvent(QPaintEvent* event) {
    TPBLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace ipblocks::ui
