// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace ipblocks::ui {

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on
// white), by their relative luminance.
[[nodiscard]] double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace ipblocks::ui
