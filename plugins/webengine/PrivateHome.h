// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ipblocks::plugins {

// Chromium keeps files under HOME (a certificate database on the first https
// load, and the like) whatever it is told. Before the engine starts, the
// process gets a home of its own: a private folder, removed on exit. The XDG
// folders are pinned where they were, so that nothing else in the program
// moves. Returns that folder, or an empty string when none could be made:
// the engine must then not start. Folders that killed processes left behind
// are removed on the way.
QString MoveToPrivateHome();

}  // namespace ipblocks::plugins
