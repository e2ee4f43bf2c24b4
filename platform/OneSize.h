// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace ipblocks::platform {

// On Wayland, tells the compositor that `window` has one size, its minimum
// size, so that it offers no maximize and no resize (mutter and KWin take a
// window whose maximum is unset as resizable). Qt itself still takes any
// larger size a compositor imposes: a Qt window with a maximum refuses it,
// and Weston ends a client that keeps its size when maximized. Elsewhere it
// does nothing.
void AskForOneSize(QWidget* window);

}  // namespace ipblocks::platform
