// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

#include "Owned.h"

struct IDispatch;
struct IWebBrowser2;

namespace ipblocks::win32 {

class BannerSite;

// The system's web browser control, hosted in a window of ours without any
// framework: the OLE container interfaces it asks for and no more. What the
// page may do is held in: no new windows, no downloads, no context menu, no
// script error dialogs, no ActiveX or Java, only http and https.
class BannerHost {
public:
    BannerHost();
    ~BannerHost();
    BannerHost(const BannerHost&) = delete;
    BannerHost& operator=(const BannerHost&) = delete;

    // Creates the control inside `parent`, over `place` (client pixels);
    // false when the system has no browser control to give.
    bool Create(HWND parent, const RECT& place);
    void Move(const RECT& place);

    // The browser's navigate, with the address alone; nothing waits for it.
    void Navigate(const std::wstring& url);

    // Lets the page's active object see a key message first, as a browser
    // control needs for its own keys; true when it took it.
    bool TranslateAccelerator(MSG& message);

    // The control's own window, once it has one.
    [[nodiscard]] HWND Window() const;

    // Whether the control keeps script errors to itself, as it is told to
    // (no dialog for a page's faults).
    [[nodiscard]] bool IsSilent() const;

private:
    void Destroy();

    ComPtr<BannerSite> site_;
    ComPtr<IWebBrowser2> browser_;
    unsigned long eventsCookie_ = 0;
};

// The container's side alone, as the browser sees it: for tests of what it
// answers to the browser's events and questions. The caller releases it.
IDispatch* CreateBannerSite(HWND window);

}  // namespace ipblocks::win32
