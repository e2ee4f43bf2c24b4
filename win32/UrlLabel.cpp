// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <windowsx.h>

#include <string_view>

#include "Platform.h"
#include "Rules.h"

namespace ipblocks::win32 {

namespace {

// Implements a window class for a clickable link, with one heap object tied to each window.
// WindowProc creates that object on WM_NCCREATE, keeps its pointer in the window's user data, and
// deletes it on WM_NCDESTROY; messages in between go to Handle. A new caption or font leads to
// FitToCaption and a repaint, while a mouse click, Enter or Space goes through Activate to Click.
// The caption lives in the window itself and is read back when needed, separately from the URL.
// Register must run before Create.
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::wstring Caption(HWND window) {
    // The extra character leaves room for the terminator, which the returned count excludes: a
    // caption of 4 gets a buffer of 5, then shrinks back to 4.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

// A new label shows its caption as a link before any font is given to it.
TUrlLabel::TUrlLabel(HWND window) : window_(window) {
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfUnderline = TRUE;
    ownFont_ = CreateFontIndirectW(&font);
}

TUrlLabel::~TUrlLabel() {
    // Only the font made in the constructor is deleted; one received through WM_SETFONT stays with
    // its sender.
    DeleteObject(ownFont_);
}

HGDIOBJ TUrlLabel::Font() const {
    return font_ ? font_ : ownFont_;
}

void TUrlLabel::Register(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    // No background brush is set, so Paint must fill the whole client area itself.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &TUrlLabel::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_HAND);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
}

HWND TUrlLabel::Create(HWND parent, int id, int left, int top) {
    // The label starts with zero size and gets its extent once a caption or font arrives. For a
    // child window the menu argument carries the control id.
    return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, left, top, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                           nullptr);
}

TUrlLabel* TUrlLabel::From(HWND window) {
    return reinterpret_cast<TUrlLabel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::optional<std::string> TUrlLabel::Click() const {
    // An empty result means only that the shell was asked, since its return value is not examined.
    if (frontend::IsBlank(url_)) return std::string(frontend::kUrlNotSpecified);
    // The address goes as stored, untrimmed; what the shell makes of it is
    // the shell's affair.
    System().shellExecute(GetDesktopWindow(), "Open", url_.c_str(), nullptr, nullptr, SW_SHOW);
    return std::nullopt;
}

void TUrlLabel::Activate() {
    if (const auto error = Click()) ShowErrorBox(GetAncestor(window_, GA_ROOT), *error);
}

LRESULT CALLBACK TUrlLabel::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TUrlLabel(window)));
    }
    TUrlLabel* label = From(window);
    // Messages that come before WM_NCCREATE or after the pointer is cleared find no object and get
    // default handling.
    if (!label) return DefWindowProcW(window, message, w, l);
    if (message == WM_NCDESTROY) {
        // The pointer is cleared before the delete, so no later message can reach a freed object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete label;
        return DefWindowProcW(window, message, w, l);
    }
    return label->Handle(message, w, l);
}

LRESULT TUrlLabel::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SETFONT:
            // The handle is kept, not copied, so it must outlive its use here; a null one brings
            // back ownFont_.
            font_ = reinterpret_cast<HFONT>(w);
            FitToCaption();
            if (LOWORD(l)) InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Font());
        case WM_SETTEXT: {
            // The default procedure stores the new text first; measuring earlier would fit the old
            // caption.
            const LRESULT result = DefWindowProcW(window_, message, w, l);
            FitToCaption();
            InvalidateRect(window_, nullptr, TRUE);
            return result;
        }
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            // Enter opens the link while it has the focus, as a link does,
            // rather than pressing the window's default button.
            return w == VK_RETURN ? DLGC_WANTALLKEYS : 0;
        case WM_KEYDOWN:
            if (w == VK_RETURN || w == VK_SPACE) Activate();
            return 0;
        case WM_LBUTTONDOWN:
            pressed_ = true;
            SetFocus(window_);
            // Capture brings the button release here even when the pointer has left the label.
            SetCapture(window_);
            return 0;
        case WM_LBUTTONUP: {
            if (!pressed_) return 0;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this handler
            // before it returns.
            pressed_ = false;
            ReleaseCapture();
            RECT client;
            GetClientRect(window_, &client);
            const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            // Releasing outside cancels the click. The right and bottom edges are exclusive: in a
            // label 80 wide, x = 79 counts and x = 80 does not.
            if (PtInRect(&client, at)) Activate();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window abandons the press, so a later release opens
            // nothing.
            pressed_ = false;
            return 0;
        default:
            return DefWindowProcW(window_, message, w, l);
    }
}

void TUrlLabel::FitToCaption() {
    const std::wstring caption = Caption(window_);
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, Font());
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The old font goes back before the DC is released, so the label's font is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    SetWindowPos(window_, nullptr, 0, 0, extent.cx, extent.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TUrlLabel::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    // High contrast asks for the system's link colour, readable on its face.
    HIGHCONTRASTW contrast{sizeof contrast, 0, nullptr};
    SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0);
    SetTextColor(dc, (contrast.dwFlags & HCF_HIGHCONTRASTON) ? GetSysColor(COLOR_HOTLIGHT) : kBlue);
    const std::wstring caption = Caption(window_);
    // DT_NOPREFIX draws an ampersand as itself, matching the width FitToCaption measured.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (GetFocus() == window_) DrawFocusRect(dc, &client);
    SelectObject(dc, old);
    EndPaint(window_, &paint);
}

}  // namespace ipblocks::win32
