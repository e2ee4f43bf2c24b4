// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace ipblocks::ui {

// A plain label: a caption drawn in a font. Its designable properties are the
// label's font, caption (text), enabled, tool tip and visible; it adds nothing.
class TPBLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

}  // namespace ipblocks::ui
