#include "property_page.h"

#include <string>

#include "module.h"

namespace ax {
namespace {

INT_PTR CALLBACK PageDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::wstring LoadModuleString(WORD id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text ? std::wstring(text, size_t(length)) : std::wstring();
}

LPOLESTR CoTaskString(const std::wstring& text) {
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) lstrcpynW(copy, text.c_str(), int(text.size() + 1));
  return copy;
}

}  // namespace

PropertyPage::~PropertyPage() {
  if (dialog_) DestroyWindow(dialog_);
}

HRESULT PropertyPage::SetPageSite(IPropertyPageSite* site) {
  site_ = site;
  return S_OK;
}

HRESULT PropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
  if (dialog_) return E_UNEXPECTED;
  dialog_ = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(traits_.dialog), parent, PageDialogProc, 0);
  if (!dialog_) return E_FAIL;
  if (rect) Move(rect);
  return S_OK;
}

HRESULT PropertyPage::Deactivate() {
  if (dialog_) DestroyWindow(dialog_);
  dialog_ = nullptr;
  return S_OK;
}

// The page's size in pixels as the dialog lays itself out: dialog units are measured in
// the dialog's own font, so the template is made (hidden, in a hidden parent) and asked.
SIZE PropertyPage::PixelSize() const {
  RECT rect{0, 0, traits_.dialogUnits.cx, traits_.dialogUnits.cy};
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ModuleInstance(), nullptr);
  HWND dialog = parent ? CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(traits_.dialog), parent,
                                            PageDialogProc, 0)
                       : nullptr;
  if (!dialog || !MapDialogRect(dialog, &rect)) {
    // No dialog to ask: the system font's units, the best remaining guess.
    const LONG base = GetDialogBaseUnits();
    rect.right = MulDiv(traits_.dialogUnits.cx, LOWORD(base), 4);
    rect.bottom = MulDiv(traits_.dialogUnits.cy, HIWORD(base), 8);
  }
  if (dialog) DestroyWindow(dialog);
  if (parent) DestroyWindow(parent);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

HRESULT PropertyPage::GetPageInfo(PROPPAGEINFO* info) {
  if (!info) return E_POINTER;
  info->cb = sizeof *info;
  info->pszTitle = CoTaskString(LoadModuleString(traits_.caption));
  info->size = PixelSize();
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

HRESULT PropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  if (count && !objects) return E_POINTER;
  return S_OK;  // the page edits no property of the objects
}

HRESULT PropertyPage::Show(UINT command) {
  if (!dialog_) return E_UNEXPECTED;
  ShowWindow(dialog_, command);
  return S_OK;
}

HRESULT PropertyPage::Move(LPCRECT rect) {
  if (!rect) return E_POINTER;
  if (!dialog_) return E_UNEXPECTED;
  MoveWindow(dialog_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  return S_OK;
}

}  // namespace ax
