// SPDX-License-Identifier: MIT
#include "BannerHost.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <cwchar>

namespace ipblocks::win32 {

namespace {

// Hosts the system's browser control through COM and answers what the control asks of its
// container. BannerHost creates a BannerSite, gives it to the control as client site, activates
// the control in place and then subscribes the same site to its events. The control calls back
// into the site for its window, its permissions and each navigation, and the site refuses by
// setting the event's Cancel argument. Destroy undoes these links in order, because control and
// site hold references to each other. The COM calls need OLE initialised on the calling thread.
bool IsWebAddress(const wchar_t* url) {
    return url && (_wcsnicmp(url, L"http://", 7) == 0 || _wcsnicmp(url, L"https://", 8) == 0);
}

// The URL argument of BeforeNavigate2, which arrives by reference.
const wchar_t* UrlOf(const VARIANT& argument) {
    // The event normally wraps the string in a second VARIANT; a plain BSTR is accepted as well.
    // Any other type gives null, which IsWebAddress refuses. The pointer is borrowed from the
    // argument and must not be freed or kept.
    const VARIANT* value = argument.vt == (VT_VARIANT | VT_BYREF) ? argument.pvarVal : &argument;
    return value && value->vt == VT_BSTR ? value->bstrVal : nullptr;
}

void Cancel(const VARIANT& argument) {
    // Writes through the caller's pointer, which is how a cancelled event gets back to the
    // browser. An argument of another type is left alone, and the event goes on.
    if (argument.vt == (VT_BOOL | VT_BYREF) && argument.pboolVal) *argument.pboolVal = VARIANT_TRUE;
}

// Where the browser's events are delivered, empty if it has no such point.
ComPtr<IConnectionPoint> EventsOf(IWebBrowser2* browser) {
    ComPtr<IConnectionPoint> events;
    ComPtr<IConnectionPointContainer> points;
    if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer, points.put())))
        points->FindConnectionPoint(DIID_DWebBrowserEvents2,
                                    reinterpret_cast<IConnectionPoint**>(events.put()));
    return events;
}

}  // namespace

// The container's side of the control: client site, in-place site and
// frame, document host (for the context menu and the border), and the sink
// for the browser's events and the ambient properties (one IDispatch).
class BannerSite final : public IOleClientSite,
                         public IOleInPlaceSite,
                         public IOleInPlaceFrame,
                         public IDocHostUIHandler,
                         public IDispatch {
public:
    // The window is borrowed: the site never destroys it, and it must outlast the calls that use
    // it.
    explicit BannerSite(HWND window) : window_(window) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        // Several bases derive from IUnknown, so each cast picks the pointer whose function table
        // matches the interface asked for. IUnknown itself must give the same pointer every time,
        // since COM compares it to tell objects apart. The event interface is a plain IDispatch,
        // which is why it shares that branch.
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IOleClientSite)) {
            *object = static_cast<IOleClientSite*>(this);
        } else if (IsEqualIID(id, IID_IOleWindow) || IsEqualIID(id, IID_IOleInPlaceSite)) {
            *object = static_cast<IOleInPlaceSite*>(this);
        } else if (IsEqualIID(id, IID_IOleInPlaceUIWindow) ||
                   IsEqualIID(id, IID_IOleInPlaceFrame)) {
            *object = static_cast<IOleInPlaceFrame*>(this);
        } else if (IsEqualIID(id, IID_IDocHostUIHandler)) {
            *object = static_cast<IDocHostUIHandler*>(this);
        } else if (IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, DIID_DWebBrowserEvents2)) {
            *object = static_cast<IDispatch*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The caller receives a reference of its own and releases it later.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because the object, and references_ with it, may be gone after
        // the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, for the in-place site and the frame alike
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                               IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame is this same object, handed out as a new reference that the control releases;
        // without AddRef the count would fall too low.
        AddRef();
        *document = nullptr;
        GetClientRect(window_, position);
        GetClientRect(window_, clip);
        info->fMDIApp = FALSE;
        // The site's window may be a child, as with a panel inside a form, so the frame is looked
        // up as its topmost ancestor.
        info->hwndFrame = GetAncestor(window_, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, toolbars or status.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    // Refusing space keeps the control from putting toolbars or borders into the window around it.
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the key was not used here, so the control goes on handling it itself.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
        return S_OK;  // shown: that is, none
    }
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
        info->dwFlags =
            DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_DIALOG;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                     IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override {
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
        *key = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
        *target = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
        *external = nullptr;  // no window.external for the page
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
        *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
        *out = nullptr;
        return S_FALSE;
    }

    // IDispatch: ambient properties and the browser's events.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        switch (id) {
            // The control reads this property from its client site to learn what a page may load
            // and run. Images, video and sound are let in, while Java, ActiveX, behaviours and
            // timed refreshes are turned off. VariantInit comes first because the result is the
            // caller's memory and may hold anything.
            case DISPID_AMBIENT_DLCONTROL:
                if (!result) return E_POINTER;
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_SILENT |
                               DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS |
                               DLCTL_NO_BEHAVIORS | DLCTL_NO_CLIENTPULL;
                return S_OK;
            case DISPID_BEFORENAVIGATE2:
                // Arguments come last first: the URL is the sixth from the end
                // (the 2nd of 7), Cancel the last.
                if (parameters && parameters->cArgs == 7 &&
                    !IsWebAddress(UrlOf(parameters->rgvarg[5])))
                    Cancel(parameters->rgvarg[0]);
                return S_OK;
            case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
                if (parameters && parameters->cArgs >= 1) Cancel(parameters->rgvarg[0]);
                return S_OK;
            case DISPID_NEWWINDOW3:    // (ppDisp, Cancel, flags, context, URL)
            case DISPID_FILEDOWNLOAD:  // (active document, Cancel)
                // Cancel is the second argument in both events, so its index is the count less 2:
                // 3 of NewWindow3's five arguments, 0 of FileDownload's two.
                if (parameters && parameters->cArgs >= 2)
                    Cancel(parameters->rgvarg[parameters->cArgs - 2]);
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Private, so that Release is the one way to end a site: it cannot be put on the stack or
    // deleted from outside.
    ~BannerSite() = default;

    HWND window_;
    // Starts at 1 for whoever called new, who must adopt or release that reference.
    ULONG references_ = 1;
};

IDispatch* CreateBannerSite(HWND window) {
    return static_cast<IDispatch*>(new BannerSite(window));
}

// Defined here, where BannerSite is a complete type; the header only declares it, and the members'
// cleanup needs the full class.
BannerHost::BannerHost() = default;

BannerHost::~BannerHost() {
    Destroy();
}

bool BannerHost::Create(HWND parent, const RECT& place) {
    // The site begins with one reference, which site_ takes over. It must exist before the
    // control, which is given it below.
    site_ = ComPtr<BannerSite>::Adopt(new BannerSite(parent));
    ComPtr<IOleObject> object;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                object.put()))) {
        Destroy();
        return false;
    }
    // The site is set before activation, because activating makes the control ask it for a window,
    // a frame and the ambient properties.
    object->SetClientSite(site_.get());
    OleSetContainedObject(object.get(), TRUE);
    RECT rect = place;
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, parent, &rect);
    browser_ = object.As<IWebBrowser2>(IID_IWebBrowser2);
    if (!browser_) {
        Destroy();
        return false;
    }
    browser_->put_Silent(VARIANT_TRUE);  // no script error dialogs
    browser_->put_RegisterAsBrowser(VARIANT_FALSE);
    browser_->put_RegisterAsDropTarget(VARIANT_FALSE);

    // The browser holds a reference to the site from here on. The cookie names this subscription
    // and is what Destroy needs to end it; 0 means there is none.
    if (ComPtr<IConnectionPoint> events = EventsOf(browser_.get()))
        events->Advise(static_cast<IDispatch*>(site_.get()), &eventsCookie_);
    Move(place);
    return true;
}

void BannerHost::Move(const RECT& place) {
    // Position and clip are the same rectangle, so the control shows in full, in the parent's
    // client pixels.
    if (auto inPlace = browser_.As<IOleInPlaceObject>(IID_IOleInPlaceObject))
        inPlace->SetObjectRects(&place, &place);
}

void BannerHost::Navigate(const std::wstring& url) {
    if (!browser_) return;
    // The string is only lent to the call and freed here afterwards. The empty variants stand for
    // no flags, target frame, post data or headers.
    BSTR address = SysAllocString(url.c_str());
    VARIANT empty;
    VariantInit(&empty);
    browser_->Navigate(address, &empty, &empty, &empty, &empty);
    SysFreeString(address);
}

bool BannerHost::TranslateAccelerator(MSG& message) {
    auto active = browser_.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    // Compared with S_OK rather than tested for success, since S_FALSE also counts as success but
    // means that the key was not taken.
    return active && active->TranslateAccelerator(&message) == S_OK;
}

HWND BannerHost::Window() const {
    HWND window = nullptr;
    if (auto oleWindow = browser_.As<IOleWindow>(IID_IOleWindow)) oleWindow->GetWindow(&window);
    return window;
}

bool BannerHost::IsSilent() const {
    VARIANT_BOOL silent = VARIANT_FALSE;
    // False also when there is no browser or the question fails, so true means that the control
    // itself confirmed it.
    return browser_ && SUCCEEDED(browser_->get_Silent(&silent)) && silent == VARIANT_TRUE;
}

// Events are stopped first, so that none arrive during the close. The control is then closed while
// its site is still set, loses the site, and is released; the site goes last because the control
// may call it until then. Each member is emptied on the way, so a second call, as from the
// destructor after a failed Create, finds nothing to do.
void BannerHost::Destroy() {
    if (browser_) {
        if (ComPtr<IConnectionPoint> events = EventsOf(browser_.get());
            events && eventsCookie_ != 0)
            events->Unadvise(eventsCookie_);
        eventsCookie_ = 0;
        if (auto object = browser_.As<IOleObject>(IID_IOleObject)) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        browser_.reset();
    }
    site_.reset();
}

}  // namespace ipblocks::win32
