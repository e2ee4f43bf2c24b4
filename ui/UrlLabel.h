// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

#include "LabelTypes.h"

namespace ipblocks::ui {

// A label drawn as a link that, when clicked, asks the desktop to open URL.
class TUrlLabel : public TPBLabel {
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE SetURL)

public:
    explicit TUrlLabel(QWidget* parent = nullptr);

    [[nodiscard]] QString URL() const { return url_; }
    void SetURL(const QString& url) { url_ = url; }

    // The colour the link is drawn in: blue unless set otherwise. Where it
    // would be hard to read on the background (contrast below 4.5:1, as in
    // a dark theme), the palette's link colour is drawn instead, or one
    // made readable.
    [[nodiscard]] QColor Colour() const { return colour_; }
    void SetColour(const QColor& colour);

    // What a mouse click does: emits clicked, then hands URL, as stored, to
    // the desktop with "Open". Raises an Error when URL is blank.
    virtual void Click();

    // A click from the mouse, the keyboard or assistive technology: Click,
    // with an error shown in the error box.
    void Activate();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowColour();

    QString url_;
    QColor colour_ = QColor(0, 0, 255);
    bool pressed_ = false;
};

}  // namespace ipblocks::ui
