// SPDX-License-Identifier: MIT
#pragma once

namespace ipblocks::cli {

enum ExitStatus : int {
    kAllRead = 0,
    kConversionError = 1,  // at least one last field was not a valid integer
    kUsageError = 2,
    kUnreadableFile = 2,  // --in: a FILE could not be read, as grep says so
    kIoError = 3,
};

// The whole tool: arguments in, exit status out. Reads standard input when no
// text is given.
int Run(int argc, const char* const* argv);

}  // namespace ipblocks::cli
