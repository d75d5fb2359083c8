#pragma once
// What the parts of a control (ole_object.h, in_place_object.h, view_object.h,
// persistence.h, connection_point_container.h, class_info.h, property_pages.h) share:
// the control's traits, its extent and whether it changed since it was saved, its
// in-place window, its event connection point, and the hooks the control fills in.
#include <ocidl.h>
#include <olectl.h>

#include <functional>

#include "connection_point.h"
#include "module.h"
#include "property_exchange.h"

namespace ax {

// Activate when visible, inside-out, set the client site first, cannot link inside,
// recompose on resize: the answers of a windowed control (0x20191, 131473).
inline constexpr DWORD kWindowedControlMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                                    OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                                    OLEMISC_RECOMPOSEONRESIZE;

struct ControlTraits {
  const CLSID* clsid;
  const IID* events;        // the source interface
  SIZEL extentHimetric;     // natural size
  DWORD miscStatus;         // OLEMISC_* bits answered by GetMiscStatus
  const CLSID* propertyPage = nullptr;  // offered through ISpecifyPropertyPages when set
};

// Unregisters the in-place window class when the library is unloaded.
void UnregisterControlWindowClass();

class ControlCore {
 public:
  explicit ControlCore(const ControlTraits& traits);
  virtual ~ControlCore();
  ControlCore(const ControlCore&) = delete;
  ControlCore& operator=(const ControlCore&) = delete;

  // The control's IConnectionPointContainer, given once the whole control is made: the
  // event connection point lives inside the control and shares its reference count.
  void AttachContainer(IConnectionPointContainer* container);

  const ControlTraits& Traits() const { return traits_; }
  SIZEL ExtentHimetric() const { return extent_; }
  void SetExtentHimetric(SIZEL extent) { extent_ = extent; }
  bool Dirty() const { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  ConnectionPoint& Events() { return events_; }

  // The child window of the container while the control is in place, else null.
  HWND InPlaceWindow() const { return window_; }
  HRESULT CreateInPlaceWindow(HWND parent, const RECT& position);
  void DestroyInPlaceWindow();
  // Whether the control is UI-active; the end of its window ends that too.
  bool UiActive() const { return uiActive_; }
  void SetUiActive(bool active) { uiActive_ = active; }

  // IOleControl::FreezeEvents: freezes nest, and a thaw without a freeze is ignored.
  void CountEventFreeze(bool freeze) { freezeCount_ += freeze ? 1 : (freezeCount_ > 0 ? -1 : 0); }
  // Paints the face into `dc` (the window's painting and IViewObject::Draw).
  void Paint(HDC dc, const RECT& bounds) { OnDraw(dc, bounds); }
  // Loads or saves the persisted properties; a successful load leaves the control clean.
  HRESULT Exchange(PropertyExchange& exchange);

  void FireEvent(DISPID id, DISPPARAMS* params = nullptr);
  // Runs a notification of one of the control's own devices (serial port, socket, sound
  // device). A page may let the control go from an event the notification fires while
  // the device's code is still inside its call; the control then stays alive until the
  // call is over and goes on the thread's next message dispatch.
  void DeliverNotification(const std::function<void()>& deliver);

 protected:
  // Hooks for the control.
  virtual void OnDraw(HDC dc, const RECT& bounds) = 0;
  // The persisted properties; the default has none.
  virtual HRESULT ExchangeProperties(PropertyExchange&) { return S_OK; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ModuleLock lock_;
  IConnectionPointContainer* container_ = nullptr;
  ControlTraits traits_;
  SIZEL extent_;
  ConnectionPoint events_;
  HWND window_ = nullptr;
  bool uiActive_ = false;
  bool dirty_ = false;
  LONG freezeCount_ = 0;
};

}  // namespace ax
