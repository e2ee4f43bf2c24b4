// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace ipblocks::platform {

// Answers --help, -h and --version, and refuses any option that is not one
// of Qt's own (-platform, -style, -reverse and the like, which the
// application object takes), all before a display is needed. Returns the
// exit status when the program should end here.
[[nodiscard]] std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace ipblocks::platform
