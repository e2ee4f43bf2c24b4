// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

namespace ipblocks::platform {

// Asks the desktop to act on `file` with `verb` ("Open"). A bare host name
// opens as a web address. The outcome is not reported: a failure shows nothing.
void ShellExecute(const QString& verb, const QString& file);

// Replaces what ShellExecute does, for tests; returns the previous handler.
using ShellHandler = std::function<void(const QString& verb, const QString& file)>;
ShellHandler SetShellHandler(ShellHandler handler);

}  // namespace ipblocks::platform
