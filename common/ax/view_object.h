#pragma once
// Drawing a control into a container's device context (IViewObject2) and the one view
// sink a container may set. A part of Control<Self>.
#include <ocidl.h>
#include <oleidl.h>

#include "control_core.h"
#include "object.h"
#include "win/com_ptr.h"

namespace ax {

template <typename Self>
class ViewObject : public IViewObject2 {
 public:
  using Identity = IViewObject2;
  void* Answer(REFIID iid) {
    return IsOneOf(iid, IID_IViewObject, IID_IViewObject2) ? static_cast<IViewObject2*>(this) : nullptr;
  }

  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT rect{};
    if (bounds) {
      rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    } else if (HWND window = Core().InPlaceWindow()) {
      GetClientRect(window, &rect);
    } else {
      return E_INVALIDARG;
    }
    Core().Paint(dc, rect);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override {
    if (colors) *colors = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override {
    viewSink_ = sink;
    viewAdviseAspects_ = aspects;
    viewAdviseFlags_ = flags;
    return S_OK;
  }
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
    if (aspects) *aspects = viewAdviseAspects_;
    if (flags) *flags = viewAdviseFlags_;
    if (sink) *sink = win::ComPtr<IAdviseSink>(viewSink_).detach();
    return S_OK;
  }
  // The extent of the OLE object: one answer for both interfaces.
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    return static_cast<IOleObject&>(static_cast<Self&>(*this)).GetExtent(aspect, size);
  }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }

  win::ComPtr<IAdviseSink> viewSink_;
  DWORD viewAdviseAspects_ = 0;
  DWORD viewAdviseFlags_ = 0;
};

}  // namespace ax
