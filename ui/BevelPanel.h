// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

namespace ipblocks::ui {

// A lowered box drawn for its looks alone: screen readers pass over it.
class Bevel : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;
};

// A panel with a raised outer bevel and a lowered inner bevel, one pixel each,
// so that what it holds sits two pixels in.
class BevelPanel : public QFrame {
    Q_OBJECT

public:
    explicit BevelPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ipblocks::ui
