#include "control_core.h"

#include "deferred_release.h"
#include "win/com_ptr.h"

namespace ax {
namespace {

constexpr wchar_t kWindowClass[] = L"AxControlWindow";

// Controls are made and activated on many apartment threads of one process at once:
// the class is registered under the lock, so no thread sees it half-made.
SRWLOCK g_windowClassLock = SRWLOCK_INIT;
ATOM g_windowClass = 0;

struct WindowClassLock {
  WindowClassLock() { AcquireSRWLockExclusive(&g_windowClassLock); }
  ~WindowClassLock() { ReleaseSRWLockExclusive(&g_windowClassLock); }
  WindowClassLock(const WindowClassLock&) = delete;
  WindowClassLock& operator=(const WindowClassLock&) = delete;
};

ATOM RegisterWindowClass(WNDPROC proc) {
  const WindowClassLock lock;
  ATOM& atom = g_windowClass;
  if (atom) return atom;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  atom = RegisterClassExW(&wc);
  if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) atom = 1;
  return atom;
}

}  // namespace

void UnregisterControlWindowClass() {
  const WindowClassLock lock;
  if (g_windowClass) UnregisterClassW(kWindowClass, ModuleInstance());
  g_windowClass = 0;
}

ControlCore::ControlCore(const ControlTraits& traits)
    : traits_(traits), extent_(traits.extentHimetric), events_(*traits.events) {}

ControlCore::~ControlCore() { DestroyInPlaceWindow(); }

void ControlCore::AttachContainer(IConnectionPointContainer* container) {
  container_ = container;
  events_.AttachOwner(container);
}

HRESULT ControlCore::CreateInPlaceWindow(HWND parent, const RECT& position) {
  if (!RegisterWindowClass(&ControlCore::WindowProc)) return E_FAIL;
  window_ = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, position.left,
                            position.top, position.right - position.left, position.bottom - position.top, parent,
                            nullptr, ModuleInstance(), this);
  if (!window_) return E_FAIL;
  ShowWindow(window_, SW_SHOWNA);
  return S_OK;
}

void ControlCore::DestroyInPlaceWindow() {
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // no message reaches a dying control
  DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK ControlCore::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ControlCore*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The container destroyed its window and ours with it: the handle is gone.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->uiActive_ = false;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    self->OnDraw(dc, client);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // OnDraw paints every pixel
  return DefWindowProcW(window, message, wParam, lParam);
}

HRESULT ControlCore::Exchange(PropertyExchange& exchange) {
  const HRESULT hr = ExchangeProperties(exchange);
  if (SUCCEEDED(hr) && exchange.Loading()) dirty_ = false;
  return hr;
}

void ControlCore::FireEvent(DISPID id, DISPPARAMS* params) {
  // A container that froze events does not want them; they are not queued.
  if (freezeCount_ > 0) return;
  // A handler may release the control while its event runs; a notification below this
  // call keeps the control alive through DeliverNotification.
  win::ComPtr<IConnectionPointContainer> keepAlive(container_);
  events_.Fire(id, params);
}

void ControlCore::DeliverNotification(const std::function<void()>& deliver) {
  // Two references: when dropping the first leaves only the second, nothing else wants
  // the control, and the second is dropped from a clean stack.
  IUnknown* self = container_;
  self->AddRef();
  self->AddRef();
  deliver();
  if (self->Release() == 1) {
    ReleaseLater(self);
  } else {
    self->Release();
  }
}

}  // namespace ax
