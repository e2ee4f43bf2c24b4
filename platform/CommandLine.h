// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>

namespace ipblocks::platform {

// Answers --help, -h and --version, and refuses any option that is not one
// of Qt's own (-platform, -style, -reverse and the like, which the
// application object takes), all before a display is needed. Returns the
// exit status when the program should end here. Answers go to `out`,
// complaints to `err`.
[[nodiscard]] std::optional<int> AnswerCommandLine(int argc, const char* const* argv,
                                                   std::FILE* out = stdout,
                                                   std::FILE* err = stderr);

}  // namespace ipblocks::platform
