// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ipblocks::win32 {

// TUrlLabel: a label that shows its caption as a link (blue, underlined, the
// hand cursor) and on a click asks the shell to open its URL. It takes the
// font it is given with WM_SETFONT and sizes itself to its caption.
class TUrlLabel {
public:
    static constexpr const wchar_t* kClassName = L"TUrlLabel";
    static void Register(HINSTANCE instance);
    static HWND Create(HWND parent, int id, int left, int top);

    // The label behind a window made by Create.
    static TUrlLabel* From(HWND window);

    void SetURL(std::string url) { url_ = std::move(url); }

    // Opens the URL as stored; the error's message when it is blank.
    [[nodiscard]] std::optional<std::string> Click() const;

private:
    explicit TUrlLabel(HWND window);
    ~TUrlLabel();
    TUrlLabel(const TUrlLabel&) = delete;
    TUrlLabel& operator=(const TUrlLabel&) = delete;
    HGDIOBJ Font() const;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void FitToCaption();
    void Activate();

    HWND window_;
    HFONT font_ = nullptr;     // from WM_SETFONT
    HFONT ownFont_ = nullptr;  // the GUI font, underlined, until one is set
    std::string url_;
    bool pressed_ = false;
};

}  // namespace ipblocks::win32
