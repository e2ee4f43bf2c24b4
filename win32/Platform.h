// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>

namespace ipblocks::win32 {

// The system calls whose effects leave the program: the shell's "Open" and
// the error box. Tests put recorders in their place.
struct Platform {
    decltype(&::ShellExecuteA) shellExecute;
    decltype(&::MessageBoxW) messageBox;
};

Platform& System();

// The application's title: the executable's name up to its first dot, every
// letter after the first in lower case. It is the caption of error boxes.
[[nodiscard]] std::wstring TitleFromExecutable(std::wstring_view path);
[[nodiscard]] std::wstring ApplicationTitle();

// Whether the user turned the banner off, by frontend::BannerTurnedOff as on
// Linux: the per-user setting is Show, a DWORD (0 for false), under
// HKEY_CURRENT_USER\Software\ipblocks\Banner.
[[nodiscard]] bool BannerTurnedOff();

// The standard error box: `message` (UTF-8) with a full stop where the rule
// asks for one, the application's title, the stop icon and OK.
void ShowErrorBox(HWND owner, std::string_view message);

}  // namespace ipblocks::win32
