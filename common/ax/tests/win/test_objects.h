#pragma once
// The objects the kit's checks work with: controls assembled from the kit's parts (one
// with a property page, one without, one on the shell), an event sink that counts what
// reaches it, a container site for in-place activation, and a property bag.
#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>
#include <vector>

#include "ax/control.h"
#include "ax/nameless_dispatch.h"
#include "ax/object.h"
#include "ax/shell_control.h"

namespace ax_check {

// {6A0E5C21-3B7D-4C1E-9F57-0D1A2B3C4D01} and neighbours: GUIDs of the checks alone.
inline const CLSID kControlClsid = {0x6a0e5c21, 0x3b7d, 0x4c1e, {0x9f, 0x57, 0x0d, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}};
inline const IID kControlEvents = {0x6a0e5c21, 0x3b7d, 0x4c1e, {0x9f, 0x57, 0x0d, 0x1a, 0x2b, 0x3c, 0x4d, 0x02}};
inline const CLSID kControlPage = {0x6a0e5c21, 0x3b7d, 0x4c1e, {0x9f, 0x57, 0x0d, 0x1a, 0x2b, 0x3c, 0x4d, 0x03}};
inline constexpr SIZEL kControlExtent{2646, 1323};
inline constexpr DWORD kControlMiscStatus = 0x20191;

// A control of the kit's parts with one persisted property, "Value"; it keeps the last
// rectangle it drew into and sets *destroyed when it goes.
class TestControl final : public ax::Control<TestControl> {
 public:
  explicit TestControl(bool withPage, bool* destroyed = nullptr)
      : Control({&kControlClsid, &kControlEvents, kControlExtent, kControlMiscStatus,
                 withPage ? &kControlPage : nullptr}),
        destroyed_(destroyed) {}
  ~TestControl() override {
    if (destroyed_) *destroyed_ = true;
  }

  LONG value = 7;
  int draws = 0;
  RECT drawn{};

 protected:
  void OnDraw(HDC, const RECT& bounds) override {
    ++draws;
    drawn = bounds;
  }
  HRESULT ExchangeProperties(ax::PropertyExchange& exchange) override {
    return exchange.Long(L"Value", value, 7);
  }

 private:
  bool* destroyed_;
};

// A control on the shell: its face, its extent and version persisted, and its page.
class TestShellControl final : public ax::ShellControl<TestShellControl> {
 public:
  TestShellControl() : ShellControl({&kControlClsid, &kControlEvents, &kControlPage}) {}
};

// Every interface a control of the kit answers, the property page's aside.
inline const std::vector<const IID*>& ControlInterfaces() {
  static const std::vector<const IID*> iids{
      &IID_IUnknown,           &IID_IOleObject,          &IID_IOleControl,
      &IID_IOleWindow,         &IID_IOleInPlaceObject,   &IID_IOleInPlaceActiveObject,
      &IID_IViewObject,        &IID_IViewObject2,        &IID_IProvideClassInfo,
      &IID_IProvideClassInfo2, &IID_IPersist,            &IID_IPersistStreamInit,
      &IID_IPersistPropertyBag, &IID_IConnectionPointContainer};
  return iids;
}

// The object's IUnknown, as QueryInterface gives it (released at once: only compared).
IUnknown* IdentityOf(IUnknown* object);
// The count after one more AddRef and its Release: the references held besides.
template <typename T>
ULONG ReferencesOf(T* object) {
  object->AddRef();
  return object->Release();
}

// An event sink that counts the events that reach it, by DISPID.
class CountingSink final : public ax::Object<CountingSink, ax::NamelessDispatch<E_NOTIMPL>> {
 public:
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    received.push_back(id);
    return S_OK;
  }
  std::vector<DISPID> received;
};

// A container's site for in-place activation, in a hidden window of its own. It is its
// own frame; it keeps the active object the control hands it, as a frame does.
class TestSite final : public ax::Object<TestSite, ax::Implements<IOleClientSite, IID_IOleClientSite>,
                                         ax::Implements<IOleInPlaceSite, IID_IOleInPlaceSite, IID_IOleWindow>,
                                         ax::Implements<IOleInPlaceFrame, IID_IOleInPlaceFrame,
                                                        IID_IOleInPlaceUIWindow>> {
 public:
  TestSite();
  ~TestSite();

  HWND window = nullptr;
  HRESULT canActivate = S_OK;
  int activations = 0, deactivations = 0, uiActivations = 0, uiDeactivations = 0;
  win::ComPtr<IOleInPlaceActiveObject> active;

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleWindow
  STDMETHODIMP GetWindow(HWND* out) override {
    *out = window;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return canActivate; }
  STDMETHODIMP OnInPlaceActivate() override {
    ++activations;
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override {
    ++uiActivations;
    return S_OK;
  }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override {
    ++uiDeactivations;
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivate() override {
    ++deactivations;
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
  // IOleInPlaceUIWindow, IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active = object;
    return S_OK;
  }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};

// A client site with no in-place site behind it.
class PlainSite final : public ax::Object<PlainSite, ax::Implements<IOleClientSite, IID_IOleClientSite>> {
 public:
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// A property bag of whole numbers.
class TestBag final : public ax::Object<TestBag, ax::Implements<IPropertyBag, IID_IPropertyBag>> {
 public:
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override;
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;
  std::map<std::wstring, LONG> values;
};

}  // namespace ax_check
