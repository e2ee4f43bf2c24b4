// SPDX-License-Identifier: MIT
#pragma once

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

    // What a mouse click does: emits clicked, then hands URL, as stored, to
    // the desktop with "Open". Raises an Error when URL is blank.
    virtual void Click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString url_;
    bool pressed_ = false;
};

}  // namespace ipblocks::ui
