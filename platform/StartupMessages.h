// SPDX-License-Identifier: MIT
#pragma once

namespace ipblocks::platform {

// While the application object opens its display, Qt's messages are held
// back. If no display can be opened, Qt would abort with a page about
// reinstalling; instead one line says which displays were tried, and the
// program exits with status 1. Otherwise the held messages go out as usual.
void HoldStartupMessages();
void ReleaseStartupMessages();

}  // namespace ipblocks::platform
