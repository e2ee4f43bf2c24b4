// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ipblocks::win32 {

// The window works in UTF-16, as Windows does; the calculation and the shared
// texts are UTF-8.
[[nodiscard]] std::wstring Wide(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::wstring_view wide);

}  // namespace ipblocks::win32
