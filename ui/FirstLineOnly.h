// SPDX-License-Identifier: MIT
#pragma once

#include <QValidator>

class QLineEdit;

namespace ipblocks::ui {

// Keeps a single-line field to one line: of text that is pasted, dropped or
// typed in, only what comes before its first line break goes in, and the
// rest of the field stays as it was. An address copied from a terminal or a
// web page often ends in a line break.
class FirstLineOnly : public QValidator {
public:
    // Watches `edit` and becomes its validator.
    explicit FirstLineOnly(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;

private:
    void Remember();

    QLineEdit* edit_;
    // The field as it was before the edit being checked, and the part of it
    // (the selection, or the cursor) that the edit replaces.
    QString before_;
    qsizetype replacedFrom_ = 0;
    qsizetype replacedTo_ = 0;
};

}  // namespace ipblocks::ui
