// SPDX-License-Identifier: MIT
#pragma once

namespace ipblocks::ui {

// How screen readers meet the window's own classes: the window as a frame,
// its bottom panel as a panel, and its decorative bevel as a separator they
// pass over. Installed once, before the window is made.
void InstallAccessibility();

}  // namespace ipblocks::ui
