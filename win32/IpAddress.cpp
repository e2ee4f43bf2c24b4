// SPDX-License-Identifier: MIT
#include "IpAddress.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "BlockTable.h"
#include "Cidr.h"
#include "Platform.h"
#include "Rules.h"
#include "Text.h"
#include "UrlLabel.h"
#include "WindowLayout.h"
#include "resource.h"

namespace ipblocks::win32 {

namespace {

constexpr UINT kFormCreate = WM_APP + 1;
constexpr UINT_PTR kCopy = 1, kCopyAll = 2, kCopyCidr = 3, kCopyAllCidr = 4;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr const wchar_t* kPanelClass = L"TPanel";

// Per-monitor DPI calls exist from Windows 10 on; older systems have one DPI.
int DpiOf(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "GetDpiForWindow")));
    if (getDpiForWindow && window) return static_cast<int>(getDpiForWindow(window));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

RECT FrameFor(SIZE client, int dpi) {
    RECT frame{0, 0, client.cx, client.cy};
    using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi) {
        adjustForDpi(&frame, kStyle, FALSE, 0, static_cast<UINT>(dpi));
    } else {
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    }
    return frame;
}

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The first of `families` that is installed, or the first when none is: the
// font mapper then picks the system's nearest.
template <std::size_t N>
std::wstring FirstInstalled(const std::array<std::string_view, N>& families) {
    HDC screen = GetDC(nullptr);
    std::wstring chosen = Wide(families.front());
    for (std::string_view family : families) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        const std::wstring name = Wide(family);
        if (name.size() >= LF_FACESIZE) continue;
        name.copy(wanted.lfFaceName, name.size());
        bool found = false;
        EnumFontFamiliesExW(screen, &wanted, &NoteFound, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = name;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
}

// The window's Ming faces carry hand-tuned bitmaps at its size, which only
// unsmoothed text uses: the link's face is smoothed as usual.
HFONT MakeFont(const std::wstring& family, int pixels, BYTE charset, bool underline,
               DWORD quality) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, charset,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality,
                       DEFAULT_PITCH | FF_DONTCARE, family.c_str());
}

// The whole text of a cell: the list copies at most what the buffer holds,
// and a cell holds the typed text, of any length.
std::wstring CellText(HWND list, int row, int column) {
    for (std::size_t size = 256;; size *= 2) {
        std::wstring cell(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = cell.data();
        item.cchTextMax = static_cast<int>(size);
        const auto length = static_cast<std::size_t>(SendMessageW(
            list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < size) {
            cell.resize(length);
            return cell;
        }
    }
}

frontend::TableRow CellsOf(HWND list, int row) {
    frontend::TableRow cells;
    for (std::size_t column = 0; column < layout::kColumns.size(); ++column)
        cells.push_back(Utf8(CellText(list, row, static_cast<int>(column))));
    return cells;
}

std::vector<frontend::TableRow> RowsOf(HWND list) {
    std::vector<frontend::TableRow> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) rows.push_back(CellsOf(list, row));
    return rows;
}

int SelectedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void PutOnClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(memory)) {
            std::memcpy(target, text.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

}  // namespace

void TfmIpaddress::Register(HINSTANCE instance) {
    for (const auto& [name, procedure] : {std::pair{kClassName, &TfmIpaddress::WindowProc},
                                          std::pair{kPanelClass, &TfmIpaddress::PanelProc}}) {
        WNDCLASSW face{};
        face.lpfnWndProc = procedure;
        face.hInstance = instance;
        face.hCursor = LoadCursor(nullptr, IDC_ARROW);
        face.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        face.lpszClassName = name;
        RegisterClassW(&face);
    }
    TUrlLabel::Register(instance);
}

TfmIpaddress::TfmIpaddress(HINSTANCE instance, std::string makerHost)
    : instance_(instance), makerHost_(std::move(makerHost)) {
    CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Wide(layout::kCaption).c_str(), kStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance_, this);
}

// The window first: its controls let go of the fonts, glyph and icons that
// the members then free.
TfmIpaddress::~TfmIpaddress() {
    if (window_) DestroyWindow(window_);
}

void TfmIpaddress::Show(int how) {
    ShowWindow(window_, how);
    UpdateWindow(window_);
    // The banner is started after the first paint, never before it.
    PostMessageW(window_, kFormCreate, 0, 0);
}

int TfmIpaddress::Scale(int pixels) const {
    return MulDiv(pixels, dpi_, 96);
}

RECT TfmIpaddress::Scaled(int left, int top, int width, int height) const {
    return {Scale(left), Scale(top), Scale(left + width), Scale(top + height)};
}

LRESULT CALLBACK TfmIpaddress::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<TfmIpaddress*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TfmIpaddress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, w, l);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return DefWindowProcW(window, message, w, l);
    }
    return form->Handle(message, w, l);
}

LRESULT CALLBACK TfmIpaddress::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // Outer bevel raised, inner lowered, one pixel each.
        DrawEdge(dc, &client, EDGE_BUMP, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

void TfmIpaddress::CreateControls() {
    const auto make = [this](DWORD exStyle, const wchar_t* windowClass, const std::wstring& text,
                             DWORD style, int id, HWND parent) {
        return CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0,
                               0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               instance_, nullptr);
    };
    // Creation order is tab order: field, button, list, banner, then the link.
    make(0, L"STATIC", Wide(layout::kLabelText), SS_LEFT | SS_NOPREFIX, kLabel1, window_);
    make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kIpaddressEdit, window_);
    make(0, L"BUTTON", Wide(layout::kOkText), WS_TABSTOP | BS_DEFPUSHBUTTON, kBitBtn1, window_);
    HWND list = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                     WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                     kListView, window_);
    // Each row's tip: its block as CIDR text, and its size (LVN_GETINFOTIP).
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    make(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_TABSTOP, kPanel1, window_);
    HWND link = TUrlLabel::Create(window_, kUrlLabel1, 0, 0);
    SetWindowTextW(link, Wide(makerHost_).c_str());
    TUrlLabel::From(link)->SetURL(makerHost_);

    for (std::size_t i = 0; i < layout::kColumns.size(); ++i) {
        const std::wstring title = Wide(layout::kColumns[i].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void TfmIpaddress::ApplyDpi(int dpi) {
    dpi_ = dpi;
    ApplyFonts();
    PlaceControls();
    ApplyGlyph();
    InvalidateRect(window_, nullptr, TRUE);
}

// Fonts made for the DPI; each old one is freed once no control holds it.
void TfmIpaddress::ApplyFonts() {
    OwnedFont windowFont(MakeFont(FirstInstalled(layout::kWindowFonts),
                                  Scale(layout::kWindowFontPixels), ANSI_CHARSET, false,
                                  NONANTIALIASED_QUALITY));
    OwnedFont linkFont(MakeFont(FirstInstalled(layout::kLinkFonts), Scale(layout::kLinkFontPixels),
                                DEFAULT_CHARSET, true, DEFAULT_QUALITY));
    for (int id : {kLabel1, kIpaddressEdit, kBitBtn1, kListView}) {
        SendMessageW(Control(static_cast<ControlId>(id)), WM_SETFONT,
                     reinterpret_cast<WPARAM>(windowFont.get()), TRUE);
    }
    SendMessageW(Control(kUrlLabel1), WM_SETFONT, reinterpret_cast<WPARAM>(linkFont.get()), TRUE);
    if (HWND line = BannerLine()) {
        SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont.get()), TRUE);
    }
    windowFont_ = std::move(windowFont);
    linkFont_ = std::move(linkFont);
}

void TfmIpaddress::PlaceControls() {
    const auto place = [this](int id, const layout::Rect& r) {
        const RECT at = Scaled(r.left, r.top, r.width, r.height);
        SetWindowPos(Control(static_cast<ControlId>(id)), nullptr, at.left, at.top,
                     at.right - at.left, at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(kLabel1, layout::kLabel1);
    place(kIpaddressEdit, layout::kIpaddressEdit);
    place(kBitBtn1, layout::kBitBtn1);
    place(kListView, layout::kListView);
    place(kPanel1, layout::kPanel1);
    // The link sizes itself to its caption (its font is set by now), and
    // keeps the layout's margin from the right border: a caption too long
    // for its place moves it left.
    HWND link = Control(kUrlLabel1);
    RECT linkRect;
    GetWindowRect(link, &linkRect);
    const int margin =
        Scale(layout::kClientSize.width - layout::kUrlLabel1.left - layout::kUrlLabel1.width);
    const int left = std::min(Scale(layout::kUrlLabel1.left),
                              Scale(layout::kClientSize.width) - margin -
                                  static_cast<int>(linkRect.right - linkRect.left));
    SetWindowPos(link, nullptr, left, Scale(layout::kUrlLabel1.top), 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);

    HWND list = Control(kListView);
    for (std::size_t i = 0; i < layout::kColumns.size(); ++i) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, i, Scale(layout::kColumns[i].width));
    }
    const RECT strip = Scaled(layout::kWebBrowser.left, layout::kWebBrowser.top,
                              layout::kWebBrowser.width, layout::kWebBrowser.height);
    banner_.Move(strip);
    if (HWND line = BannerLine()) {
        SetWindowPos(line, nullptr, strip.left, strip.top, strip.right - strip.left,
                     strip.bottom - strip.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The glyph strip drawn for the DPI: the larger one from 150 % on.
void TfmIpaddress::ApplyGlyph() {
    const bool large = dpi_ >= 144;
    const int size = large ? 2 * layout::kGlyphSize : layout::kGlyphSize;
    OwnedImageList strip(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 0));
    const OwnedBitmap pictures(static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(large ? IDB_OKGLYPH_LARGE : IDB_OKGLYPH),
                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    constexpr layout::Rgb olive = layout::kGlyphTransparent;
    ImageList_AddMasked(strip.get(), pictures.get(), RGB(olive.red, olive.green, olive.blue));
    // One image for each button state in turn: normal, hot, pressed,
    // disabled, default, stylus hot; the strip has the normal and the
    // disabled one.
    OwnedImageList glyph(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 6, 0));
    for (int image : {0, 0, 0, 1, 0, 0}) {
        const OwnedIcon icon(ImageList_GetIcon(strip.get(), image, ILD_NORMAL));
        ImageList_AddIcon(glyph.get(), icon.get());
    }
    BUTTON_IMAGELIST images{glyph.get(), {Scale(2), 0, Scale(2), 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(Control(kBitBtn1), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    glyph_ = std::move(glyph);
}

// Controls, fonts and places for the monitor's DPI, the icons, and the
// window's size, centred on the monitor's work area.
void TfmIpaddress::OnCreate() {
    CreateControls();
    ApplyDpi(DpiOf(window_));
    const auto iconOfSize = [this](int width, int height) {
        return OwnedIcon(
            static_cast<HICON>(LoadImageW(instance_, MAINICON_NAME, IMAGE_ICON, width, height, 0)));
    };
    icon_ = iconOfSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    smallIcon_ = iconOfSize(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    const RECT frame =
        FrameFor({Scale(layout::kClientSize.width), Scale(layout::kClientSize.height)}, dpi_);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(Control(kIpaddressEdit));
}

LRESULT TfmIpaddress::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case kFormCreate:
            FormCreate();
            return 0;
        case WM_ACTIVATE:
            // Keys go back to the control that had them when the window left.
            if (LOWORD(w) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(window_, focus)) lastFocus_ = focus;
            }
            return 0;
        case WM_SETFOCUS:
            SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : Control(kIpaddressEdit));
            return 0;
        case WM_DPICHANGED: {
            ApplyDpi(HIWORD(w));
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_PAINT:
            PaintBevel();
            return 0;
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case DM_GETDEFID:
            // Enter anywhere in the window presses OK, as the default button.
            return MAKELRESULT(kBitBtn1, DC_HASDEFID);
        case WM_COMMAND:
            if (LOWORD(w) == kBitBtn1 && HIWORD(w) == BN_CLICKED) BitBtn1Click();
            return 0;
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<NMHDR*>(l));
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(w) == Control(kListView)) {
                POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
                if (at.x == -1 && at.y == -1) {  // from the keyboard: at the list's corner
                    at = {0, 0};
                    ClientToScreen(Control(kListView), &at);
                }
                ShowCopyMenu(at);
                return 0;
            }
            break;
        case WM_CLOSE:
            // FormClose: the window is freed, not hidden, and that ends the program.
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

void TfmIpaddress::PaintBevel() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    // Bevel1: a lowered box along the top, drawn by the form as the
    // window-less control it is.
    RECT box = Scaled(layout::kBevel1.left, layout::kBevel1.top, 0, layout::kBevel1.height);
    RECT client;
    GetClientRect(window_, &client);
    box.right = client.right;
    DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
    EndPaint(window_, &paint);
}

void TfmIpaddress::FormCreate() {
    // The user's choice: no browser is made, and the strip says so quietly,
    // in the window's colours, as on Linux.
    if (BannerTurnedOff()) {
        ShowBannerLine(Wide(frontend::kBannerTurnedOffText));
        return;
    }
    const RECT place = Scaled(layout::kWebBrowser.left, layout::kWebBrowser.top,
                              layout::kWebBrowser.width, layout::kWebBrowser.height);
    if (!banner_.Create(Control(kPanel1), place)) return;  // no browser: the strip stays empty
    banner_.Navigate(Wide(layout::BannerAddress(makerHost_)));
}

void TfmIpaddress::ShowBannerLine(const std::wstring& text) {
    HWND line = CreateWindowExW(0, L"STATIC", text.c_str(),
                                WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0,
                                0, 0, 0, Control(kPanel1),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBannerLine)),
                                instance_, nullptr);
    SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), TRUE);
    PlaceControls();
}

void TfmIpaddress::BitBtn1Click() {
    HWND edit = Control(kIpaddressEdit);
    std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(
        GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
    const BlockTable table = BuildBlockTable(Utf8(typed));
    if (const auto* error = std::get_if<ConversionError>(&table)) {
        ShowErrorBox(window_, error->Message());
        return;
    }
    const auto* rows = std::get_if<BlockRows>(&table);
    if (!rows) return;

    HWND list = Control(kListView);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (const BlockRow& row : *rows) {
        std::array<std::wstring, layout::kColumns.size()> cells;
        std::ranges::transform(frontend::CellsOf(row), cells.begin(), Wide);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>(cells[0].c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < static_cast<int>(cells.size()); ++column) {
            item.iSubItem = column;
            item.pszText = const_cast<wchar_t*>(cells[static_cast<std::size_t>(column)].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item));
        }
        ++index;
    }
    // The first row current, so that it can be copied at once.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

LRESULT TfmIpaddress::Notify(NMHDR& header) {
    if (header.idFrom != static_cast<UINT_PTR>(kListView)) return 0;
    switch (header.code) {
        case LVN_ENDLABELEDITW:
            return TRUE;  // the first column may be edited; nothing reads it
        case LVN_GETINFOTIPW: {
            auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);  // the tip is written back
            if (tip.iItem < 0 || !tip.pszText || tip.cchTextMax <= 0) return 0;
            const std::wstring text =
                Wide(frontend::RowTip(RowCidrAt(tip.iItem), static_cast<std::size_t>(tip.iItem)));
            const std::size_t length =
                std::min(text.size(), static_cast<std::size_t>(tip.cchTextMax - 1));
            text.copy(tip.pszText, length);
            tip.pszText[length] = L'\0';
            return 0;
        }
        case LVN_KEYDOWN: {
            const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
            if (key.wVKey == 'C' && (GetKeyState(VK_CONTROL) & 0x8000)) CopySelectedRow();
            if (key.wVKey == VK_F2) {
                const int current = static_cast<int>(SendMessageW(
                    header.hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
                if (current >= 0)
                    SendMessageW(header.hwndFrom, LVM_EDITLABELW, static_cast<WPARAM>(current), 0);
            }
            return 0;
        }
        default:
            return 0;
    }
}

void TfmIpaddress::ShowCopyMenu(POINT at) {
    HMENU menu = CreatePopupMenu();
    HWND list = Control(kListView);
    const int row = SelectedRow(list);
    AppendMenuW(menu, MF_STRING | (row >= 0 ? 0u : MF_GRAYED), kCopy,
                (Wide(layout::kCopyText) + L"\tCtrl+C").c_str());
    AppendMenuW(menu, MF_STRING, kCopyAll, Wide(layout::kCopyAllText).c_str());
    AppendMenuW(menu, MF_STRING | (RowCidrAt(row) ? 0u : MF_GRAYED), kCopyCidr,
                Wide(layout::kCopyCidrText).c_str());
    AppendMenuW(menu, MF_STRING | (frontend::AllRowsAsCidr(RowsOf(list)) ? 0u : MF_GRAYED),
                kCopyAllCidr, Wide(layout::kCopyAllCidrText).c_str());
    const auto chosen = static_cast<UINT_PTR>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == kCopy) CopySelectedRow();
    if (chosen == kCopyAll) CopyAllRows();
    if (chosen == kCopyCidr) CopySelectedRowAsCidr();
    if (chosen == kCopyAllCidr) CopyAllRowsAsCidr();
}

std::optional<std::string> TfmIpaddress::RowCidrAt(int row) const {
    HWND list = Control(kListView);
    if (row < 0 || row >= static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)))
        return std::nullopt;
    return frontend::RowCidrText(CellsOf(list, row), static_cast<std::size_t>(row));
}

void TfmIpaddress::CopySelectedRowAsCidr() const {
    HWND list = Control(kListView);
    const int row = SelectedRow(list);
    if (row < 0) return;
    if (const auto text = frontend::RowAsCidr(CellsOf(list, row), static_cast<std::size_t>(row)))
        PutOnClipboard(window_, Wide(*text));
}

void TfmIpaddress::CopyAllRowsAsCidr() const {
    if (const auto text = frontend::AllRowsAsCidr(RowsOf(Control(kListView))))
        PutOnClipboard(window_, Wide(*text));
}

void TfmIpaddress::CopySelectedRow() const {
    HWND list = Control(kListView);
    const int row = SelectedRow(list);
    if (row >= 0) PutOnClipboard(window_, Wide(frontend::TabSeparated(CellsOf(list, row))));
}

void TfmIpaddress::CopyAllRows() const {
    std::vector<std::string> titles;
    for (const auto& column : layout::kColumns) titles.emplace_back(column.title);
    PutOnClipboard(window_,
                   Wide(frontend::AllRowsTabSeparated(titles, RowsOf(Control(kListView)))));
}

bool TfmIpaddress::InBanner(HWND window) const {
    HWND browser = banner_.Window();
    return browser && window && (window == browser || IsChild(browser, window));
}

bool TfmIpaddress::PreTranslate(MSG& message) {
    if (message.message == WM_KEYDOWN && InBanner(message.hwnd)) {
        // Tab, Shift+Tab and Escape always leave the banner, whatever the
        // page would do with them.
        const bool back = GetKeyState(VK_SHIFT) & 0x8000;
        if (message.wParam == VK_TAB || message.wParam == VK_ESCAPE) {
            HWND next =
                GetNextDlgTabItem(window_, Control(kPanel1), message.wParam == VK_TAB && back);
            SetFocus(next ? next : Control(kIpaddressEdit));
            return true;
        }
    }
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && InBanner(GetFocus()) &&
        banner_.TranslateAccelerator(message)) {
        return true;
    }
    // An edit of a list cell keeps Enter and Escape for itself.
    HWND cellEditor =
        reinterpret_cast<HWND>(SendMessageW(Control(kListView), LVM_GETEDITCONTROL, 0, 0));
    if (cellEditor && message.hwnd == cellEditor) return false;
    return IsDialogMessageW(window_, &message);
}

}  // namespace ipblocks::win32
