// SPDX-License-Identifier: MIT
#include "ReportList.h"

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

bool ReportList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return QTreeWidget::edit(index.siblingAtColumn(0), trigger, event);
}

}  // namespace ipblocks::ui
