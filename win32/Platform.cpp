// SPDX-License-Identifier: MIT
#include "Platform.h"

#include <shellapi.h>

#include <optional>
#include <string>

#include "BlockTable.h"
#include "Rules.h"
#include "Text.h"

namespace ipblocks::win32 {

// Reads the banner setting, works out the program's title and shows the error box under it. The
// table of function pointers is built on the first call and shared by reference, so a pointer
// replaced in it also serves later error boxes.
Platform& System() {
    static Platform platform{&::ShellExecuteA, &::MessageBoxW};
    return platform;
}

bool BannerTurnedOff() {
    const std::wstring name = Wide(frontend::kNoBannerVariable);
    std::wstring variable;
    // The length asked for first includes the closing null; unset, it is 0.
    for (DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0); size > 0;) {
        variable.assign(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(name.c_str(), variable.data(), size);
        if (length < size) {
            variable.resize(length);
            break;
        }
        size = length;  // the variable grew in between
    }
    DWORD show = 1;
    DWORD size = sizeof show;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\ipblocks\\Banner", L"Show",
                                        RRF_RT_REG_DWORD, nullptr, &show, &size);
    return frontend::BannerTurnedOff(
        Utf8(variable), status == ERROR_SUCCESS ? std::optional<bool>(show != 0) : std::nullopt);
}

std::wstring TitleFromExecutable(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    return Wide(frontend::TitleFromFileName(Utf8(name), [](std::string_view text) {
        std::wstring lower = Wide(text);
        CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
        return Utf8(lower);
    }));
}

std::wstring ApplicationTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut and the buffer's size returned, so 260 of 260 means
        // another try with 520.
        if (length < path.size()) {
            path.resize(length);
            return TitleFromExecutable(path);
        }
        path.resize(path.size() * 2);
    }
}

void ShowErrorBox(HWND owner, std::string_view message) {
    System().messageBox(owner, Wide(WithFullStop(message)).c_str(), ApplicationTitle().c_str(),
                        MB_OK | MB_ICONSTOP);
}

}  // namespace ipblocks::win32
