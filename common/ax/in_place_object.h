#pragma once
// In-place activation of a control (IOleInPlaceObject, IOleInPlaceActiveObject): the
// in-place site, the child window in the container, UI activation and the frame and
// document that hold the control as their active object meanwhile. A part of
// Control<Self>.
#include <ocidl.h>
#include <oleidl.h>

#include "control_core.h"
#include "object.h"
#include "win/com_ptr.h"

namespace ax {

template <typename Self>
class InPlaceObject : public IOleInPlaceObject, public IOleInPlaceActiveObject {
 public:
  using Identity = IOleInPlaceObject;
  void* Answer(REFIID iid) {
    if (IsOneOf(iid, IID_IOleWindow, IID_IOleInPlaceObject)) return static_cast<IOleInPlaceObject*>(this);
    if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) return static_cast<IOleInPlaceActiveObject*>(this);
    return nullptr;
  }

  // The verbs that show the control: in place in `site`'s window, and UI-active if asked.
  HRESULT InPlaceActivate(IOleClientSite* site, bool uiActivate) {
    if (!site) return E_UNEXPECTED;
    if (!inPlaceSite_) {
      win::ComPtr<IOleInPlaceSite> inPlace;
      if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.put_void()))) return E_NOINTERFACE;
      if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
      inPlace->OnInPlaceActivate();
      inPlaceSite_ = inPlace;
    }
    if (!Core().InPlaceWindow() && FAILED(CreateWindowInSite())) {
      // The site was told the control went active: tell it that it did not stay so.
      const auto failed = inPlaceSite_;
      inPlaceSite_.reset();
      failed->OnInPlaceDeactivate();
      return E_FAIL;
    }
    if (uiActivate && !Core().UiActive()) {
      Core().SetUiActive(true);
      inPlaceSite_->OnUIActivate();
      win::ComPtr<IOleInPlaceFrame> frame;
      win::ComPtr<IOleInPlaceUIWindow> document;
      RECT position{}, clip{};
      OLEINPLACEFRAMEINFO frameInfo{};
      frameInfo.cb = sizeof frameInfo;
      if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.put(), document.put(), &position, &clip, &frameInfo))) {
        if (frame) frame->SetActiveObject(this, nullptr);
        if (document) document->SetActiveObject(this, nullptr);
        activeFrame_ = frame;
        activeDocument_ = document;
      }
    }
    return S_OK;
  }
  // The container took its site away (SetClientSite(null)): the window is gone already.
  void ForgetInPlaceSite() { inPlaceSite_.reset(); }

  // IOleWindow (of IOleInPlaceObject and IOleInPlaceActiveObject)
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = Core().InPlaceWindow();
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  STDMETHODIMP InPlaceDeactivate() override {
    if (!inPlaceSite_) return S_OK;
    UIDeactivate();
    Core().DestroyInPlaceWindow();
    const auto site = inPlaceSite_;
    inPlaceSite_.reset();
    site->OnInPlaceDeactivate();
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override {
    if (!Core().UiActive()) return S_OK;
    Core().SetUiActive(false);
    // The frame and the document hold the control as their active object until told.
    if (activeFrame_) activeFrame_->SetActiveObject(nullptr, nullptr);
    if (activeDocument_) activeDocument_->SetActiveObject(nullptr, nullptr);
    activeFrame_.reset();
    activeDocument_.reset();
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
  }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    if (!position) return E_POINTER;
    if (HWND window = Core().InPlaceWindow()) {
      MoveWindow(window, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }

  // The control's window, a child of the site's window where the site places it.
  HRESULT CreateWindowInSite() {
    HWND parent = nullptr;
    if (FAILED(inPlaceSite_->GetWindow(&parent)) || !parent) return E_FAIL;
    win::ComPtr<IOleInPlaceFrame> frame;
    win::ComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    if (FAILED(inPlaceSite_->GetWindowContext(frame.put(), document.put(), &position, &clip, &frameInfo)))
      return E_FAIL;
    return Core().CreateInPlaceWindow(parent, position);
  }

  win::ComPtr<IOleInPlaceSite> inPlaceSite_;
  win::ComPtr<IOleInPlaceFrame> activeFrame_;  // told of the control while it is UI-active
  win::ComPtr<IOleInPlaceUIWindow> activeDocument_;
};

}  // namespace ax
