// SPDX-License-Identifier: MIT
// The Windows window, driven through its messages as a user's keys and
// clicks would drive it, with the shell and the error box recorded.
#include <windows.h>
#include <winsock2.h>

#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "BannerHost.h"
#include "BlockTable.h"
#include "IpAddress.h"
#include "Platform.h"
#include "Text.h"
#include "UrlLabel.h"
#include "WindowLayout.h"

namespace ipblocks::win32 {
namespace {

struct ErrorBoxCall {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};
struct ShellCall {
    HWND owner;
    std::string verb;
    std::string file;
    bool noParameters;
    bool noDirectory;
    INT show;
};
std::vector<ErrorBoxCall> errorBoxes;
std::vector<ShellCall> shellCalls;

int WINAPI RecordErrorBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    errorBoxes.push_back({owner, text, caption, type});
    return IDOK;
}

HINSTANCE WINAPI RecordShell(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                             LPCSTR directory, INT show) {
    shellCalls.push_back({owner, verb ? verb : "", file ? file : "", parameters == nullptr,
                          directory == nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

// What the program's loop does, until nothing is left to do.
void Pump(TfmIpaddress& form) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the test to see
            return;
        }
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

using Rows = std::vector<std::vector<std::string>>;

Rows ListRows(HWND list) {
    Rows rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < 5; ++column) {
            wchar_t cell[64] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = cell;
            item.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
            cells.push_back(Utf8(cell));
        }
        rows.push_back(cells);
    }
    return rows;
}

Rows Expected(std::string_view text) {
    Rows rows;
    const BlockTable table = BuildBlockTable(text);
    for (const BlockRow& row : std::get<BlockRows>(table)) {
        rows.push_back({std::string(row.BlockSize), std::string(row.StartIp),
                        std::string(row.EndIp), std::string(row.SubnetMask),
                        std::string(row.BroadcastIp)});
    }
    return rows;
}

RECT PlaceInClient(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

bool HasBrowserControl() {
    IUnknown* browser = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&browser))))
        return false;
    browser->Release();
    return true;
}

// A key pressed as a user presses it: down and up, sent to the control with
// the focus, with `held` (Ctrl, Shift) down meanwhile, through the program's
// own loop.
void PressKey(TfmIpaddress& form, WPARAM key, std::initializer_list<BYTE> held = {}) {
    BYTE before[256] = {};
    GetKeyboardState(before);
    BYTE during[256];
    std::copy(std::begin(before), std::end(before), during);
    for (BYTE modifier : held) during[modifier] = 0x80;
    SetKeyboardState(during);
    HWND target = GetFocus();
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, MAKELPARAM(1, 0xC000));  // released, was down
    Pump(form);
    SetKeyboardState(before);
}

class Window : public testing::Test {
protected:
    void SetUp() override {
        errorBoxes.clear();
        shellCalls.clear();
        System().messageBox = &RecordErrorBox;
        System().shellExecute = &RecordShell;
    }

    void Calculate(const std::wstring& text) {
        SetWindowTextW(form.Control(TfmIpaddress::kIpaddressEdit), text.c_str());
        SendMessageW(form.Control(TfmIpaddress::kBitBtn1), BM_CLICK, 0, 0);
        Pump(form);
    }

    // Nothing reaches the network: the banner's host is a closed loopback port.
    TfmIpaddress form{GetModuleHandleW(nullptr), "127.0.0.1:9"};
};

// The DPI the run was started at (see at-dpi.sh); 96 unless said.
int ExpectedDpi() {
    const char* dpi = std::getenv("IPBLOCKS_EXPECTED_DPI");
    return dpi ? std::atoi(dpi) : 96;
}

// The layout's places, sizes, texts and fonts, scaled to `dpi`.
void ExpectLayoutAt(const TfmIpaddress& form, int dpi) {
    HWND window = form.Window();
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    RECT client;
    GetClientRect(window, &client);
    // 548 x 399 at 96 DPI; 822 x 599 at 150 %.
    EXPECT_EQ(client.right, scaled(548));
    EXPECT_EQ(client.bottom, scaled(399));
    EXPECT_EQ(Utf8(TextOf(window)), "IP 計算");
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    const struct {
        TfmIpaddress::ControlId id;
        layout::Rect place;
    } controls[] = {
        {TfmIpaddress::kLabel1, {8, 20, 77, 13}},
        {TfmIpaddress::kIpaddressEdit, {88, 16, 173, 21}},
        {TfmIpaddress::kBitBtn1, {268, 12, 75, 25}},
        {TfmIpaddress::kListView, {0, 45, 548, 247}},
        {TfmIpaddress::kPanel1, {0, 292, 548, 107}},
    };
    for (const auto& [id, expected] : controls) {
        const RECT place = PlaceInClient(form.Control(id));
        EXPECT_EQ(place.left, scaled(expected.left)) << id;
        EXPECT_EQ(place.top, scaled(expected.top)) << id;
        EXPECT_EQ(place.right, scaled(expected.left + expected.width)) << id;
        EXPECT_EQ(place.bottom, scaled(expected.top + expected.height)) << id;
    }
    const RECT link = PlaceInClient(form.Control(TfmIpaddress::kUrlLabel1));
    EXPECT_EQ(link.left, scaled(440));
    EXPECT_LE(link.right, client.right - scaled(3)) << "the link touches the right border";
    EXPECT_EQ(Utf8(TextOf(form.Control(TfmIpaddress::kLabel1))), "IP Address:");
    EXPECT_EQ(Utf8(TextOf(form.Control(TfmIpaddress::kBitBtn1))), "確定");
    EXPECT_EQ(GetWindowLongPtrW(form.Control(TfmIpaddress::kBitBtn1), GWL_STYLE) & BS_TYPEMASK,
              BS_DEFPUSHBUTTON);
    // The glyph drawn for the screen: 18 pixels, 36 from 150 % on.
    BUTTON_IMAGELIST glyph{};
    SendMessageW(form.Control(TfmIpaddress::kBitBtn1), BCM_GETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(&glyph));
    int glyphWidth = 0, glyphHeight = 0;
    ASSERT_TRUE(ImageList_GetIconSize(glyph.himl, &glyphWidth, &glyphHeight));
    EXPECT_EQ(glyphWidth, dpi >= 144 ? 36 : 18);
    // The window's text at 13 pixels, the link's at 11, both scaled.
    const auto fontHeight = [](HWND control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        return font.lfHeight;
    };
    EXPECT_EQ(fontHeight(form.Control(TfmIpaddress::kIpaddressEdit)), -scaled(13));
    EXPECT_EQ(fontHeight(form.Control(TfmIpaddress::kUrlLabel1)), -scaled(11));

    HWND list = form.Control(TfmIpaddress::kListView);
    const int expectedWidths[] = {50, 120, 120, 120, 120};
    const char* expectedTitles[] = {"IP", "Start IP", "End IP", "Subnet Mask", "Brocase IP"};
    for (int column = 0; column < 5; ++column) {
        wchar_t title[32] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        info.pszText = title;
        info.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                                 reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(Utf8(title), expectedTitles[column]);
        EXPECT_EQ(info.cx, scaled(expectedWidths[column])) << column;
    }
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
}

TEST_F(Window, HasTheLayoutsSizePlacesAndTextsAtTheScreensDpi) {
    ASSERT_EQ(form.Dpi(), ExpectedDpi());
    ExpectLayoutAt(form, form.Dpi());
}

// Moved to a monitor of another DPI, the window is laid out anew for it.
TEST_F(Window, FollowsItsMonitorsDpi) {
    const int to = form.Dpi() == 96 ? 144 : 96;
    RECT frame, client;
    GetWindowRect(form.Window(), &frame);
    GetClientRect(form.Window(), &client);
    RECT suggested = frame;  // what Windows suggests: the client scaled, the frame kept
    suggested.right += MulDiv(548, to, 96) - client.right;
    suggested.bottom += MulDiv(399, to, 96) - client.bottom;
    SendMessageW(form.Window(), WM_DPICHANGED, MAKEWPARAM(to, to),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.Dpi(), to);
    ExpectLayoutAt(form, to);
}

// Whatever the host, the link keeps the layout's 3 pixels from the right
// border (Wine's stand-in for the link's face makes the default host 108
// pixels wide, which reached the border), and moves left no further than that
// asks. The window is never shown, so the banner asks no host for its page.
TEST(WindowLink, KeepsClearOfTheRightBorderWhateverTheHost) {
    for (const char* host :
         {"www.example.com", "127.0.0.1:9", "www.a-much-longer-host-name.example.com:8080"}) {
        TfmIpaddress form(GetModuleHandleW(nullptr), host);
        const auto scaled = [&form](int pixels) { return MulDiv(pixels, form.Dpi(), 96); };
        RECT client;
        GetClientRect(form.Window(), &client);
        const RECT link = PlaceInClient(form.Control(TfmIpaddress::kUrlLabel1));
        EXPECT_LE(link.right, client.right - scaled(3)) << host;
        EXPECT_GT(link.right - link.left, scaled(40)) << host;
        EXPECT_TRUE(link.left == scaled(440) || link.right == client.right - scaled(3))
            << host << ": moved further left than it needs to";
    }
}

TEST_F(Window, FillsTheNineRowsOfEachAddress) {
    for (const wchar_t* text :
         {L"192.168.1.10", L"10.0.0.255", L"172.16.5.0", L"1.2.3.129", L"a.b.c.7", L"1.2.3.+64"}) {
        Calculate(text);
        EXPECT_EQ(ListRows(form.Control(TfmIpaddress::kListView)), Expected(Utf8(text)))
            << Utf8(text);
    }
    EXPECT_TRUE(errorBoxes.empty());
    // The first row is current after a calculation.
    EXPECT_EQ(SendMessageW(form.Control(TfmIpaddress::kListView), LVM_GETNEXTITEM,
                           static_cast<WPARAM>(-1), LVNI_SELECTED),
              0);
}

TEST_F(Window, EnterInTheFieldPressesOk) {
    HWND edit = form.Control(TfmIpaddress::kIpaddressEdit);
    SetWindowTextW(edit, L"192.168.1.10");
    SetFocus(edit);
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    Pump(form);
    EXPECT_EQ(ListRows(form.Control(TfmIpaddress::kListView)), Expected("192.168.1.10"));
}

TEST_F(Window, TextsWithoutAFourthFieldChangeNothing) {
    Calculate(L"192.168.1.10");
    for (const wchar_t* text : {L"", L"192.168.1", L"192.168.1.", L"no dots"}) {
        Calculate(text);
        EXPECT_EQ(ListRows(form.Control(TfmIpaddress::kListView)), Expected("192.168.1.10"))
            << Utf8(text);
    }
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(Window, ANonNumberShowsTheErrorBoxAndKeepsTheRows) {
    Calculate(L"10.0.0.1");
    Calculate(L"10.0.0.x");
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(Utf8(errorBoxes[0].text), "'x' is not a valid integer value.");
    EXPECT_EQ(errorBoxes[0].caption, ApplicationTitle());
    EXPECT_EQ(errorBoxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(errorBoxes[0].owner, form.Window());
    EXPECT_EQ(ListRows(form.Control(TfmIpaddress::kListView)), Expected("10.0.0.1"));
}

TEST_F(Window, CopiesTheCurrentRowOrAllRows) {
    Calculate(L"192.168.1.10");
    form.CopySelectedRow();
    EXPECT_EQ(ClipboardText(), "1\t192.168.1.10\t192.168.1.10\t255.255.255.255\t192.168.1.10\n");
    form.CopyAllRows();
    const std::string all = ClipboardText();
    EXPECT_EQ(all.substr(0, all.find('\n')), "IP\tStart IP\tEnd IP\tSubnet Mask\tBrocase IP");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 10);
    EXPECT_NE(all.find("256\t192.168.1.0\t192.168.1.255\t255.255.255.0\t192.168.1.255\n"),
              std::string::npos);
}

// A real block's row as a firewall rule wants it, and each row's tip: what
// the list asks its parent before it shows one.
TEST_F(Window, CopiesRowsAsCidrAndTellsTheirBlockInATip) {
    Calculate(L"192.168.1.10");
    HWND list = form.Control(TfmIpaddress::kListView);
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP);
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&select));
    form.CopySelectedRowAsCidr();
    EXPECT_EQ(ClipboardText(), "192.168.1.8/29\n");
    form.CopyAllRowsAsCidr();
    EXPECT_EQ(ClipboardText(),
              "192.168.1.10/32\n192.168.1.10/31\n192.168.1.8/30\n192.168.1.8/29\n"
              "192.168.1.0/28\n192.168.1.0/27\n192.168.1.0/26\n192.168.1.0/25\n"
              "192.168.1.0/24\n");

    const auto tipOf = [&](int row) {
        wchar_t text[128] = L"";
        NMLVGETINFOTIPW tip{};
        tip.hdr = {list, static_cast<UINT_PTR>(TfmIpaddress::kListView), LVN_GETINFOTIPW};
        tip.pszText = text;
        tip.cchTextMax = 128;
        tip.iItem = row;
        SendMessageW(form.Window(), WM_NOTIFY, TfmIpaddress::kListView,
                     reinterpret_cast<LPARAM>(&tip));
        return Utf8(text);
    };
    EXPECT_EQ(tipOf(3), "192.168.1.8/29, 8 addresses");
    EXPECT_EQ(tipOf(0), "192.168.1.10/32, 1 address");

    // No real address, no CIDR text: the clipboard keeps what it had.
    Calculate(Wide("網.路.一.10"));
    form.CopyAllRowsAsCidr();
    EXPECT_EQ(ClipboardText(),
              "192.168.1.10/32\n192.168.1.10/31\n192.168.1.8/30\n192.168.1.8/29\n"
              "192.168.1.0/28\n192.168.1.0/27\n192.168.1.0/26\n192.168.1.0/25\n"
              "192.168.1.0/24\n");
    EXPECT_EQ(tipOf(3), "8 addresses");

    // Only the larger rows are blocks: Copy All as CIDR gives those.
    Calculate(L"192.168.1.-5");
    form.CopyAllRowsAsCidr();
    EXPECT_EQ(ClipboardText(),
              "192.168.1.0/29\n192.168.1.0/28\n192.168.1.0/27\n192.168.1.0/26\n"
              "192.168.1.0/25\n192.168.1.0/24\n");
}

// As a user copies: Ctrl+C pressed in the list. A cell holds the typed text
// whole, however long it is.
TEST_F(Window, CtrlCInTheListCopiesTheCurrentRowWhole) {
    const std::string field(300, 'a');
    Calculate(Wide(field + ".b.c.10"));
    SetFocus(form.Control(TfmIpaddress::kListView));
    PressKey(form, 'C', {VK_CONTROL});
    const std::string cell = field + ".b.c.10";
    EXPECT_EQ(ClipboardText(), "1\t" + cell + "\t" + cell + "\t255.255.255.255\t" + cell + "\n");
    // C alone copies nothing.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    PressKey(form, 'C');
    EXPECT_EQ(ClipboardText(), "");
}

// F2 in the list edits the current row's first cell, whatever the field
// holds, and the field keeps its text.
TEST_F(Window, F2PressedInTheListEditsTheCurrentRow) {
    Calculate(L"192.168.1.10");
    HWND edit = form.Control(TfmIpaddress::kIpaddressEdit);
    SetWindowTextW(edit, L"10.0.0.1");
    SetFocus(form.Control(TfmIpaddress::kListView));
    PressKey(form, VK_F2);
    HWND editor = reinterpret_cast<HWND>(
        SendMessageW(form.Control(TfmIpaddress::kListView), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextOf(editor), L"1");
    EXPECT_EQ(TextOf(edit), L"10.0.0.1");
    PressKey(form, VK_ESCAPE);
}

// Tab and Shift+Tab, pressed, go round the window's controls in order.
TEST_F(Window, TabAndShiftTabPressedGoRoundTheControls) {
    const std::vector<int> forward = {TfmIpaddress::kBitBtn1, TfmIpaddress::kListView,
                                      TfmIpaddress::kUrlLabel1, TfmIpaddress::kIpaddressEdit};
    SetFocus(form.Control(TfmIpaddress::kIpaddressEdit));
    std::vector<int> order;
    for (std::size_t step = 0; step < forward.size(); ++step) {
        PressKey(form, VK_TAB);
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, forward);
    order.clear();
    for (std::size_t step = 0; step < forward.size(); ++step) {
        PressKey(form, VK_TAB, {VK_SHIFT});
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{TfmIpaddress::kUrlLabel1, TfmIpaddress::kListView,
                                       TfmIpaddress::kBitBtn1, TfmIpaddress::kIpaddressEdit}));
}

// The innermost window of the browser control in the strip, which it makes
// once the window shows; null where the system has no browser control.
HWND ShownBrowser(TfmIpaddress& form) {
    form.Show(SW_SHOWNOACTIVATE);
    HWND panel = form.Control(TfmIpaddress::kPanel1);
    for (int tries = 0; tries < 400 && !GetWindow(panel, GW_CHILD); ++tries) {
        Pump(form);
        Sleep(25);
    }
    HWND inner = GetWindow(panel, GW_CHILD);
    while (inner && GetWindow(inner, GW_CHILD)) inner = GetWindow(inner, GW_CHILD);
    return inner;
}

#define SKIP_WITHOUT_A_BROWSER(browser)                                            \
    if (!(browser)) {                                                              \
        ASSERT_FALSE(HasBrowserControl()) << "the browser control made no window"; \
        GTEST_SKIP() << "this system has no web browser control";                  \
    }

// Whatever the page does with keys, Tab, Shift+Tab and Escape pressed in it
// leave the strip, to the controls on either side of it.
TEST_F(Window, TabShiftTabAndEscapeLeaveTheBanner) {
    HWND browser = ShownBrowser(form);
    SKIP_WITHOUT_A_BROWSER(browser);
    const struct {
        WPARAM key;
        std::initializer_list<BYTE> held;
        int next;
    } cases[] = {{VK_TAB, {}, TfmIpaddress::kUrlLabel1},
                 {VK_TAB, {VK_SHIFT}, TfmIpaddress::kListView},
                 {VK_ESCAPE, {}, TfmIpaddress::kUrlLabel1}};
    for (const auto& [key, held, next] : cases) {
        SetFocus(browser);
        ASSERT_EQ(GetFocus(), browser);
        PressKey(form, key, held);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), next) << key;
    }
}

// Moved to a monitor of another DPI, the banner still fills its strip.
TEST_F(Window, TheBannerFollowsADpiChange) {
    SKIP_WITHOUT_A_BROWSER(ShownBrowser(form));
    const int to = form.Dpi() == 96 ? 144 : 96;
    RECT frame;
    GetWindowRect(form.Window(), &frame);
    SendMessageW(form.Window(), WM_DPICHANGED, MAKEWPARAM(to, to),
                 reinterpret_cast<LPARAM>(&frame));
    const auto scaled = [to](int pixels) { return MulDiv(pixels, to, 96); };
    const RECT place = PlaceInClient(GetWindow(form.Control(TfmIpaddress::kPanel1), GW_CHILD));
    EXPECT_EQ(place.left, scaled(layout::kWebBrowser.left));
    EXPECT_EQ(place.top, scaled(layout::kWebBrowser.top));
    EXPECT_EQ(place.right, scaled(layout::kWebBrowser.left + layout::kWebBrowser.width));
    EXPECT_EQ(place.bottom, scaled(layout::kWebBrowser.top + layout::kWebBrowser.height));
}

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The window's text is in the first face of its list that is installed.
TEST_F(Window, UsesTheFirstInstalledFaceOfItsList) {
    std::wstring first;
    HDC screen = GetDC(nullptr);
    for (std::string_view family : layout::kWindowFonts) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        const std::wstring name = Wide(family);
        name.copy(wanted.lfFaceName, name.size());
        bool found = false;
        EnumFontFamiliesExW(screen, &wanted, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            first = name;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    if (first.empty()) GTEST_SKIP() << "none of the window's faces is installed";
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(
                   SendMessageW(form.Control(TfmIpaddress::kIpaddressEdit), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), first);
}

// Leaving for another window and coming back, the keys go where they went.
TEST_F(Window, TheFocusComesBackToTheControlThatHadIt) {
    HWND list = form.Control(TfmIpaddress::kListView);
    SetFocus(list);
    SendMessageW(form.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    SendMessageW(form.Window(), WM_ACTIVATE, WA_ACTIVE, 0);
    SetFocus(form.Window());
    EXPECT_EQ(GetFocus(), list);
}

TEST_F(Window, F2EditsTheFirstColumnOfTheCurrentRow) {
    Calculate(L"192.168.1.10");
    HWND list = form.Control(TfmIpaddress::kListView);
    SetFocus(list);
    PostMessageW(list, WM_KEYDOWN, VK_F2, 0);
    Pump(form);
    HWND editor = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextOf(editor), L"1");
    // Enter ends the edit, and keeps the new text; it does not press OK.
    SetWindowTextW(editor, L"one");
    PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    Pump(form);
    EXPECT_EQ(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(ListRows(list)[0][0], "one");
}

TEST_F(Window, TabGoesFieldButtonListThenLink) {
    std::vector<int> order;
    HWND at = form.Control(TfmIpaddress::kIpaddressEdit);
    for (int step = 0; step < 4; ++step) {
        at = GetNextDlgTabItem(form.Window(), at, FALSE);
        order.push_back(GetDlgCtrlID(at));
    }
    EXPECT_EQ(order, (std::vector<int>{TfmIpaddress::kBitBtn1, TfmIpaddress::kListView,
                                       TfmIpaddress::kUrlLabel1, TfmIpaddress::kIpaddressEdit}));
}

TEST_F(Window, ClosingEndsTheProgram) {
    PostMessageW(form.Window(), WM_CLOSE, 0, 0);
    Pump(form);
    EXPECT_EQ(form.Window(), nullptr);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The link: a click opens the URL as stored, through the shell's "Open".
class Link : public Window {
protected:
    void Click() {
        HWND link = form.Control(TfmIpaddress::kUrlLabel1);
        SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        Pump(form);
    }
    TUrlLabel& label() { return *TUrlLabel::From(form.Control(TfmIpaddress::kUrlLabel1)); }
};

TEST_F(Link, OpensTheMakersHostThroughTheShell) {
    EXPECT_EQ(Utf8(TextOf(form.Control(TfmIpaddress::kUrlLabel1))), "127.0.0.1:9");
    Click();
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].owner, GetDesktopWindow());
    EXPECT_EQ(shellCalls[0].verb, "Open");
    EXPECT_EQ(shellCalls[0].file, "127.0.0.1:9");
    EXPECT_TRUE(shellCalls[0].noParameters);
    EXPECT_TRUE(shellCalls[0].noDirectory);
    EXPECT_EQ(shellCalls[0].show, SW_SHOW);
}

TEST_F(Link, KeepsALeadingSpaceAndRefusesABlankURL) {
    const struct {
        std::string url;
        bool opens;
    } cases[] = {{" 127.0.0.1", true},
                 {"\t127.0.0.1\n", true},
                 {"", false},
                 {"   ", false},
                 {" \t\r\n\x1f ", false}};
    for (const auto& [url, opens] : cases) {
        shellCalls.clear();
        errorBoxes.clear();
        label().SetURL(url);
        Click();
        if (opens) {
            ASSERT_EQ(shellCalls.size(), 1u) << url;
            EXPECT_EQ(shellCalls[0].file, url);
            EXPECT_TRUE(errorBoxes.empty());
        } else {
            EXPECT_TRUE(shellCalls.empty()) << url;
            ASSERT_EQ(errorBoxes.size(), 1u) << url;
            EXPECT_EQ(Utf8(errorBoxes[0].text), "Error: Property URL not Specified.");
        }
    }
}

TEST_F(Link, EnterOrSpaceOpensItWhileItHasTheFocus) {
    HWND link = form.Control(TfmIpaddress::kUrlLabel1);
    SetWindowTextW(form.Control(TfmIpaddress::kIpaddressEdit), L"10.0.0.1");
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
        SetFocus(link);
        PostMessageW(link, WM_KEYDOWN, key, 0);
        Pump(form);
    }
    EXPECT_EQ(shellCalls.size(), 2u);
    // The keys were the link's: OK was not pressed.
    EXPECT_TRUE(ListRows(form.Control(TfmIpaddress::kListView)).empty());
}

TEST_F(Link, APressThatEndsOutsideOpensNothing) {
    HWND link = form.Control(TfmIpaddress::kUrlLabel1);
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(-20, 2));
    Pump(form);
    EXPECT_TRUE(shellCalls.empty());
}

TEST_F(Link, AReleaseWithoutAPressOpensNothing) {
    HWND link = form.Control(TfmIpaddress::kUrlLabel1);
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Pump(form);
    EXPECT_TRUE(shellCalls.empty());
}

// A larger font, a larger link: its caption is never cut.
TEST_F(Link, RefitsItsCaptionWhenItsFontChanges) {
    HWND link = form.Control(TfmIpaddress::kUrlLabel1);
    RECT before;
    GetClientRect(link, &before);
    LOGFONTW wanted{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(link, WM_GETFONT, 0, 0)), sizeof wanted,
               &wanted);
    wanted.lfHeight *= 2;
    HFONT larger = CreateFontIndirectW(&wanted);
    SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(larger), TRUE);
    RECT after;
    GetClientRect(link, &after);
    HDC dc = GetDC(link);
    HGDIOBJ old = SelectObject(dc, larger);
    SIZE caption{};
    const std::wstring text = TextOf(link);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &caption);
    SelectObject(dc, old);
    ReleaseDC(link, dc);
    EXPECT_GT(after.right, before.right);
    EXPECT_GE(after.right, caption.cx);
    EXPECT_GE(after.bottom, caption.cy);
    SendMessageW(link, WM_SETFONT, 0, FALSE);
    DeleteObject(larger);
}

TEST(UrlLabel, ANewLabelDrawsItsCaptionUnderlined) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HWND label = TUrlLabel::Create(parent, 1, 0, 0);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_TRUE(font.lfUnderline);
    DestroyWindow(parent);
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithLaterLettersLowered) {
    const struct {
        const wchar_t* path;
        const wchar_t* title;
    } cases[] = {
        {L"C:\\Program Files\\ipblocks\\ipblocks.exe", L"ipblocks"},
        {L"C:\\x\\IPBLOCKS.EXE", L"Ipblocks"},
        {L"C:\\dir.d\\My.Tool.exe", L"My"},
        {L"D:/IpBlocks", L"Ipblocks"},
        {L"C:\\x\\\U0001F40DIPBLOCKS.exe", L"\U0001F40Dipblocks"},  // a surrogate pair first
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(TitleFromExecutable(path), title) << path;
}

// The banner's request, seen by a server of the test's own on loopback; it
// is made after the window is shown, never before.
TEST(Banner, IsRequestedFromTheMakersHostAfterTheWindowShows) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 4), 0);
    int length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    TfmIpaddress form(GetModuleHandleW(nullptr), host);
    const auto pending = [&](int milliseconds) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(server, &ready);
        timeval wait{0, milliseconds * 1000};
        return select(0, &ready, nullptr, nullptr, &wait) == 1;
    };
    Pump(form);
    EXPECT_FALSE(pending(200)) << "requested before the window showed";
    form.Show(SW_SHOWNOACTIVATE);
    std::string request;
    for (int tries = 0; tries < 300 && request.find("\r\n") == std::string::npos; ++tries) {
        Pump(form);
        if (!pending(50)) continue;
        SOCKET client = accept(server, nullptr, nullptr);
        char buffer[512];
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got > 0) request.assign(buffer, static_cast<std::size_t>(got));
        closesocket(client);
    }
    if (request.empty() && !HasBrowserControl())
        GTEST_SKIP() << "this system has no web browser control";
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /portbanner.asp HTTP/1.1");
    EXPECT_NE(request.find("\r\nHost: " + host + "\r\n"), std::string::npos) << request;
    closesocket(server);
    WSACleanup();
}

// Turned off by the variable (any value but the empty one, as NO_COLOR is
// read) or by the user's setting, as on Linux.
TEST(Banner, IsTurnedOffByTheVariableOrTheUsersSetting) {
    const struct {
        const wchar_t* variable;  // unset where null
        std::optional<DWORD> show;
        bool off;
        const char* what;
    } cases[] = {
        {nullptr, std::nullopt, false, "neither"},
        {L"1", std::nullopt, true, "the variable"},
        {L"0", std::nullopt, true, "the variable set to 0"},
        {L"", std::nullopt, false, "the variable set but empty"},
        {nullptr, 0, true, "Show set to 0"},
        {nullptr, 1, false, "Show set to 1"},
        {L"", 0, true, "an empty variable beside Show set to 0"},
        {L"1", 1, true, "the variable beside Show set to 1"},
    };
    const wchar_t* const kKey = L"Software\\ipblocks\\Banner";
    for (const auto& c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableW(L"IPBLOCKS_NO_BANNER", c.variable));
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        if (c.show) {
            RegSetValueExW(key, L"Show", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*c.show),
                           sizeof(DWORD));
        } else {
            RegDeleteValueW(key, L"Show");
        }
        RegCloseKey(key);
        EXPECT_EQ(BannerTurnedOff(), c.off) << c.what;
    }
    SetEnvironmentVariableW(L"IPBLOCKS_NO_BANNER", nullptr);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

// Turned off, the strip shows one quiet line across it, and no browser.
TEST(Banner, TurnedOffTheStripSaysSoAndHoldsNoBrowser) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"IPBLOCKS_NO_BANNER", L"1"));
    TfmIpaddress form(GetModuleHandleW(nullptr), "127.0.0.1:9");
    form.Show(SW_SHOWNOACTIVATE);
    Pump(form);
    SetEnvironmentVariableW(L"IPBLOCKS_NO_BANNER", nullptr);

    HWND panel = form.Control(TfmIpaddress::kPanel1);
    HWND line = GetDlgItem(panel, TfmIpaddress::kBannerLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Utf8(TextOf(line)), "The banner is turned off.");
    RECT place;
    GetWindowRect(line, &place);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&place), 2);
    const auto scaled = [&form](int pixels) { return MulDiv(pixels, form.Dpi(), 96); };
    EXPECT_EQ(place.left, scaled(layout::kWebBrowser.left));
    EXPECT_EQ(place.top, scaled(layout::kWebBrowser.top));
    EXPECT_EQ(place.right, scaled(layout::kWebBrowser.left + layout::kWebBrowser.width));
    EXPECT_EQ(place.bottom, scaled(layout::kWebBrowser.top + layout::kWebBrowser.height));
    // The strip's one child: no browser was made.
    EXPECT_EQ(GetWindow(panel, GW_CHILD), line);
    EXPECT_EQ(GetWindow(line, GW_HWNDNEXT), nullptr);
}

// What the banner's container answers the browser, with arguments made as
// the browser makes them: last first, the out ones by reference.
class BannerSiteTest : public testing::Test {
protected:
    void TearDown() override { site->Release(); }

    // The browser's question, and whether the container cancelled it.
    bool Cancels(DISPID event, std::vector<VARIANT> arguments, std::size_t cancelAt) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        arguments[cancelAt].vt = VT_BOOL | VT_BYREF;
        arguments[cancelAt].pboolVal = &cancel;
        DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        site->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
        return cancel == VARIANT_TRUE;
    }

    bool CancelsNavigationTo(const wchar_t* url) {
        BSTR address = SysAllocString(url);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = address;
        std::vector<VARIANT> arguments(7);
        for (VARIANT& argument : arguments) VariantInit(&argument);
        arguments[5].vt = VT_VARIANT | VT_BYREF;  // URL, the second of seven
        arguments[5].pvarVal = &value;
        const bool cancelled = Cancels(DISPID_BEFORENAVIGATE2, arguments, 0);
        SysFreeString(address);
        return cancelled;
    }

    IDispatch* site = CreateBannerSite(GetDesktopWindow());
};

TEST_F(BannerSiteTest, LetsThePageGoToWebAddressesOnly) {
    const struct {
        const wchar_t* url;
        bool allowed;
    } cases[] = {
        {L"http://127.0.0.1/portbanner.asp", true},
        {L"HTTPS://example.org/", true},
        {L"file:///C:/windows/win.ini", false},
        {L"javascript:alert(1)", false},
        {L"res://ieframe.dll/", false},
        {L"ms-settings:", false},
        {L"httpx://127.0.0.1/", false},
        {L"", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(CancelsNavigationTo(url), !allowed);
}

TEST_F(BannerSiteTest, RefusesNewWindowsAndDownloads) {
    std::vector<VARIANT> newWindow2(2), newWindow3(5), download(2);
    for (auto* arguments : {&newWindow2, &newWindow3, &download})
        for (VARIANT& argument : *arguments) VariantInit(&argument);
    EXPECT_TRUE(Cancels(DISPID_NEWWINDOW2, newWindow2, 0));  // (ppDisp, Cancel)
    EXPECT_TRUE(Cancels(DISPID_NEWWINDOW3, newWindow3, 3));  // (ppDisp, Cancel, flags, ...)
    EXPECT_TRUE(Cancels(DISPID_FILEDOWNLOAD, download, 0));  // (document, Cancel)
}

// The browser itself is told to show no dialog for a page's script errors.
TEST(Banner, ShowsNoScriptErrorDialogs) {
    if (!HasBrowserControl()) GTEST_SKIP() << "this system has no web browser control";
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    BannerHost host;
    ASSERT_TRUE(host.Create(parent, {0, 0, 200, 100}));
    EXPECT_TRUE(host.IsSilent());
    DestroyWindow(parent);
}

TEST_F(BannerSiteTest, AsksForNoPluginsJavaOrDialogsAndGivesNoMenu) {
    VARIANT flags;
    VariantInit(&flags);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(site->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                           &flags, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(flags.vt, VT_I4);
    // DLCTL_NO_CLIENTPULL: no meta refresh.
    for (long flag : {DLCTL_NO_RUNACTIVEXCTLS, DLCTL_NO_DLACTIVEXCTLS, DLCTL_NO_JAVA, DLCTL_SILENT,
                      DLCTL_NO_BEHAVIORS, DLCTL_NO_CLIENTPULL})
        EXPECT_TRUE(flags.lVal & flag) << std::hex << flag;

    IDocHostUIHandler* host = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&host)), S_OK);
    POINT at{10, 10};
    EXPECT_EQ(host->ShowContextMenu(0, &at, nullptr, nullptr), S_OK);  // handled: no menu
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    host->GetExternal(&external);
    EXPECT_EQ(external, nullptr);
    host->Release();
}

}  // namespace
}  // namespace ipblocks::win32

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ipblocks::win32::TfmIpaddress::Register(GetModuleHandleW(nullptr));
    const int status = RUN_ALL_TESTS();
    OleUninitialize();
    return status;
}
