// SPDX-License-Identifier: MIT
#include "ReportList.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace ipblocks::ui {

namespace {

class FirstColumnEditing : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index)
                                   : nullptr;
    }

protected:
    // The delegate commits and closes the editor on Enter but lets the key
    // go on, up to the window, whose default button it would press.
    bool eventFilter(QObject* editor, QEvent* event) override {
        const bool handled = QStyledItemDelegate::eventFilter(editor, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return handled;
    }
};

}  // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setItemDelegate(new FirstColumnEditing(this));
}

// The view tells screen readers of its current cell only when the cell
// changes while it has focus; repeat that for the cell it already had, after
// the list's own focus news, which would otherwise drown it.
void ReportList::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && currentIndex().isValid())
                currentChanged(currentIndex(), currentIndex());
        },
        Qt::QueuedConnection);
}

// Qt 6.4 tells screen readers that a view's new current cell has the focus
// even when the view has not; from Qt 6.8 it waits for the view's own focus,
// and Orca, which follows the focus alone, then reads nothing of a new row.
// The news is sent here on every Qt, and once only: where Qt sends its own
// too, the reader hears the same cell focused twice and reads it once.
void ReportList::AnnounceRow(int row) {
    setCurrentItem(topLevelItem(row));
    if (hasFocus() || !QAccessible::isActive()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr;
    if (!cell) return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

bool ReportList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return QTreeWidget::edit(index.siblingAtColumn(0), trigger, event);
}

}  // namespace ipblocks::ui
