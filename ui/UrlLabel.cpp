// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "Application.h"
#include "Error.h"
#include "Shell.h"

namespace ipblocks::ui {

namespace {

// Blank means nothing but characters at or below the space: control
// characters count as blank too.
bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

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

    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
    QFont font = this->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(true);
    setFont(font);
    // Reachable from the keyboard, as links are.
    setFocusPolicy(Qt::TabFocus);
}

void TUrlLabel::Click() {
    emit clicked();
    if (IsBlank(url_)) throw platform::Error(QStringLiteral("Error: Property URL not Specified"));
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
