// SPDX-License-Identifier: MIT
#include "FirstLineOnly.h"

#include <QLineEdit>

namespace ipblocks::ui {

FirstLineOnly::FirstLineOnly(QLineEdit* edit) : QValidator(edit), edit_(edit) {
    connect(edit, &QLineEdit::textChanged, this, &FirstLineOnly::Remember);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &FirstLineOnly::Remember);
    connect(edit, &QLineEdit::selectionChanged, this, &FirstLineOnly::Remember);
    edit->setValidator(this);
    Remember();
}

void FirstLineOnly::Remember() {
    before_ = edit_->text();
    replacedFrom_ = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    replacedTo_ = replacedFrom_ + edit_->selectedText().size();
}

QValidator::State FirstLineOnly::validate(QString& input, int& pos) const {
    // Where the new text went: between what was kept before and after the
    // replaced part. An edit of another shape is checked whole.
    const QStringView head = QStringView(before_).left(replacedFrom_);
    const QStringView tail = QStringView(before_).mid(replacedTo_);
    const bool insertion =
        input.size() >= head.size() + tail.size() && input.startsWith(head) && input.endsWith(tail);
    const qsizetype from = insertion ? head.size() : 0;
    const qsizetype to = insertion ? input.size() - tail.size() : input.size();

    for (qsizetype i = from; i < to; ++i) {
        if (input[i] == QLatin1Char('\n') || input[i] == QLatin1Char('\r')) {
            input.remove(i, to - i);
            pos = static_cast<int>(i);
            break;
        }
    }
    return Acceptable;
}

}  // namespace ipblocks::ui
