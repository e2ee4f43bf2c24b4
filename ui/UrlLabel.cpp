// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <QMouseEvent>

#include "Application.h"
#include "Error.h"
#include "Shell.h"

namespace ipblocks::ui {

namespace {

// Blank means nothing but characters at or below the space: control
// characters count as blank too.
bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

}  // namespace

TUrlLabel::TUrlLabel(QWidget* parent) : TPBLabel(parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
    QFont font = this->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(true);
    setFont(font);
}

void TUrlLabel::Click() {
    emit clicked();
    if (IsBlank(url_)) throw platform::Error(QStringLiteral("Error: Property URL not Specified"));
    platform::ShellExecute(QStringLiteral("Open"), url_);
}

void TUrlLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    TPBLabel::mousePressEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    TPBLabel::mouseReleaseEvent(event);
    if (click) platform::Application::Dispatch([this] { Click(); });
}

}  // namespace ipblocks::ui
