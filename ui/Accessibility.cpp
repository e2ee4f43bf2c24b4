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

// Asked about every object, the browser engine's too, whose classes carry no
// run-time type information: only ours are touched, and they are widgets.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    // Otherwise a plain widget: "filler" to a screen reader, not a window.
    if (className == QLatin1String("ipblocks::ui::TfmIpaddress"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("ipblocks::ui::Bevel"))
        return new DecorationAccessible(static_cast<QWidget*>(object));
    // A frame inside the window's frame reads as a second window.
    if (className == QLatin1String("ipblocks::ui::BevelPanel"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = (QAccessible::installFactory(AccessibleFor), true);
    (void)installed;
}

}  // namespace ipblocks::ui
