// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace ipblocks::cli {

// Opens the file `path` names (UTF-8, as the tool's arguments are on every
// system) for reading bytes as they are: a descriptor for LineReader, or -1
// with errno set.
[[nodiscard]] int OpenInputFile(const std::string& path);

void CloseInputFile(int fd);

}  // namespace ipblocks::cli
