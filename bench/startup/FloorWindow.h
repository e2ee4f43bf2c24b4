// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

// The floor for start-up figures: a plain Qt Widgets window with a line edit,
// a button and a 9 x 5 list at the program's sizes, and nothing else.
class FloorWindow : public QWidget {
public:
    FloorWindow() {
        setFixedSize(548, 399);
        auto* edit = new QLineEdit(this);
        edit->setGeometry(88, 16, 173, 21);
        auto* button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(268, 12, 75, 25);
        auto* list = new QTreeWidget(this);
        list->setGeometry(0, 45, 548, 247);
        list->setHeaderLabels({"IP", "Start IP", "End IP", "Subnet Mask", "Brocase IP"});
        for (int row = 0; row < 9; ++row) {
            const QString n = QString::number(1 << row);
            list->addTopLevelItem(
                new QTreeWidgetItem({n, "192.168.1.0", "192.168.1.255", "255.255.255.0", n}));
        }
        edit->setFocus();
    }
};
