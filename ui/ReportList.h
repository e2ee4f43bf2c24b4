// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>

namespace ipblocks::ui {

// A list in report view, as the window shows the block table: one row
// selected at a time, and only the first column's text edited in place, by
// F2 or a click on the selected row, wherever in the row the current cell
// is. Enter in the editor ends the edit and goes no further. Focus that
// arrives names the current row to a screen reader, not just the list.
class ReportList : public QTreeWidget {
    Q_OBJECT

public:
    explicit ReportList(QWidget* parent = nullptr);

    // Makes ROW current and has a screen reader read it as if it had the
    // focus, while the keyboard stays where it is.
    void AnnounceRow(int row);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

}  // namespace ipblocks::ui
