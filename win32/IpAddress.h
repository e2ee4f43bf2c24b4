// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "BannerHost.h"
#include "Owned.h"

namespace ipblocks::win32 {

// The program's one window on the Win32 API: the address field, the OK
// button, the report list of the nine blocks, the link label and the banner
// strip, laid out as the shared layout says and scaled to the monitor's DPI.
class TfmIpaddress {
public:
    enum ControlId : int {
        kLabel1 = 100,
        kUrlLabel1,
        kIpaddressEdit,
        kBitBtn1,
        kListView,
        kPanel1,
        kBannerLine,  // in Panel1, where the banner is turned off
    };

    static constexpr const wchar_t* kClassName = L"TfmIpaddress";
    static void Register(HINSTANCE instance);

    // Creates the window, hidden; `makerHost` is the link's and the banner's.
    TfmIpaddress(HINSTANCE instance, std::string makerHost);
    ~TfmIpaddress();
    TfmIpaddress(const TfmIpaddress&) = delete;
    TfmIpaddress& operator=(const TfmIpaddress&) = delete;

    void Show(int how);
    [[nodiscard]] HWND Window() const { return window_; }
    [[nodiscard]] HWND Control(ControlId id) const { return GetDlgItem(window_, id); }
    [[nodiscard]] int Dpi() const { return dpi_; }

    // What the message loop asks before it dispatches: keys for the dialog
    // navigation, the banner's own keys, and Tab or Escape out of the banner.
    bool PreTranslate(MSG& message);

    // The OK button's handler. A last field that is not a number shows the
    // error box, and the rows stay as they were.
    void BitBtn1Click();
    void CopySelectedRow() const;
    void CopyAllRows() const;
    // The same as CIDR text, one block a line, for rows that are real blocks.
    void CopySelectedRowAsCidr() const;
    void CopyAllRowsAsCidr() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void CreateControls();
    void OnCreate();
    void ApplyDpi(int dpi);
    void ApplyFonts();
    void PlaceControls();
    void ApplyGlyph();
    void FormCreate();
    void ShowBannerLine(const std::wstring& text);
    [[nodiscard]] HWND BannerLine() const { return GetDlgItem(Control(kPanel1), kBannerLine); }
    LRESULT Notify(NMHDR& header);
    void ShowCopyMenu(POINT at);
    void PaintBevel();
    [[nodiscard]] int Scale(int pixels) const;
    [[nodiscard]] RECT Scaled(int left, int top, int width, int height) const;
    [[nodiscard]] bool InBanner(HWND window) const;
    [[nodiscard]] std::optional<std::string> RowCidrAt(int row) const;

    HINSTANCE instance_;
    std::string makerHost_;
    HWND window_ = nullptr;
    int dpi_ = 96;
    HWND lastFocus_ = nullptr;
    OwnedFont windowFont_;
    OwnedFont linkFont_;
    OwnedImageList glyph_;
    OwnedIcon icon_;
    OwnedIcon smallIcon_;
    BannerHost banner_;
};

}  // namespace ipblocks::win32
