// SPDX-License-Identifier: MIT
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "IpAddress.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // The browser control is an OLE object, which wants a single-threaded
    // apartment on this, the one thread.
    if (FAILED(OleInitialize(nullptr))) return 1;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ipblocks::win32::TfmIpaddress::Register(instance);

    int status = 0;
    {
        ipblocks::win32::TfmIpaddress fmIpaddress(instance, IPBLOCKS_MAKER_HOST);
        fmIpaddress.Show(show);
        MSG message;
        BOOL got;
        while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
            if (fmIpaddress.PreTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        status = got < 0 ? 1 : static_cast<int>(message.wParam);
    }
    OleUninitialize();
    return status;
}
