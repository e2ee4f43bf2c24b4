// SPDX-License-Identifier: MIT
#pragma once

namespace ipblocks::platform {

// Qt's messages, as the program wants them:
// - while the application object opens its display they are held back. If
//   no display can be opened, Qt would abort with a page about reinstalling;
//   instead one line says which displays were tried, and the program exits
//   with status 1. Otherwise the held messages go out as usual;
// - messages that only restate that the program draws without OpenGL (its
//   own choice) are dropped, so that a normal start prints nothing.
void HoldStartupMessages();
void ReleaseStartupMessages();

}  // namespace ipblocks::platform
