// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ipblocks::ui {

namespace {

// A separator is what screen readers skip: the bevel is drawn for its looks.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Separator) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Otherwise a plain widget: "filler" to a screen reader, not a window.
    if (className == QLatin1String("ipblocks::ui::TfmIpaddress"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("ipblocks::ui::Bevel")) return new DecorationAccessible(widget);
    // A frame inside the window's frame reads as a second window.
    if (className == QLatin1String("ipblocks::ui::BevelPanel"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = (QAccessible::installFactory(AccessibleFor), true);
    (void)installed;
}

}  // namespace ipblocks::ui
