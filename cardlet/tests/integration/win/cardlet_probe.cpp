// A Windows program the Cardlet integration tests run under Wine: it creates the
// registered control by CLSID and does what the container host cannot, printing one
// TAB-separated record a line (UTF-8):
//   cardlet_probe dispid <clsid> <n>     Invoke DISPID 1 n times without asking for names
//   cardlet_probe memory <clsid> <n>     n calls, with the heap and private bytes around them
//   cardlet_probe pages <clsid>          the property page list, the page and its dialog
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resource_probe.h"
#include "win/com_ptr.h"
#include "text/utf.h"

namespace {

void Print(const std::string& line) {
  const std::string out = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text) {
  return text ? text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), wcslen(text))) : "";
}

std::string Hex(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

std::string GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return Utf8(text);
}

// ReadCardID by its number: DISPID 1, no arguments, the result as text.
std::string CallOne(IDispatch* control, HRESULT& hr) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  hr = control->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
  std::string text = V_VT(&result) == VT_BSTR ? Utf8(V_BSTR(&result)) : "vt:" + std::to_string(V_VT(&result));
  VariantClear(&result);
  return text;
}


BOOL CALLBACK PrintChild(HWND window, LPARAM) {
  wchar_t cls[64] = {}, text[256] = {};
  GetClassNameW(window, cls, 64);
  GetWindowTextW(window, text, 256);
  Print("child\t" + Utf8(cls) + "\t" + Utf8(text));
  return TRUE;
}

int Pages(IUnknown* control) {
  win::ComPtr<ISpecifyPropertyPages> specify;
  HRESULT hr = control->QueryInterface(IID_ISpecifyPropertyPages, specify.put_void());
  if (FAILED(hr)) {
    Print("fail\tISpecifyPropertyPages\t" + Hex(hr));
    return 1;
  }
  CLSID page{};
  for (int i = 0; i < 2; ++i) {
    CAUUID pages{};
    hr = specify->GetPages(&pages);
    std::string line = "pages\t" + Hex(hr) + "\t" + std::to_string(pages.cElems);
    for (ULONG k = 0; k < pages.cElems; ++k) line += "\t" + GuidText(pages.pElems[k]);
    if (pages.cElems) page = pages.pElems[0];
    CoTaskMemFree(pages.pElems);
    Print(line);
  }
  win::ComPtr<IPropertyPage> propertyPage;
  hr = CoCreateInstance(page, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, propertyPage.put_void());
  if (FAILED(hr)) {
    Print("fail\tcreate page\t" + Hex(hr));
    return 1;
  }
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  hr = propertyPage->GetPageInfo(&info);
  Print("pageinfo\t" + Hex(hr) + "\t" + Utf8(info.pszTitle));
  CoTaskMemFree(info.pszTitle);
  IUnknown* objects[] = {control};
  Print("setobjects\t" + Hex(propertyPage->SetObjects(1, objects)));
  HWND parent = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  // No rectangle: the page keeps the size of its dialog.
  hr = propertyPage->Activate(parent, nullptr, TRUE);
  Print("activate\t" + Hex(hr));
  HWND dialog = GetWindow(parent, GW_CHILD);
  if (dialog) {
    RECT bounds{};
    GetClientRect(dialog, &bounds);
    RECT units{0, 0, 250, 62};
    MapDialogRect(dialog, &units);
    Print(std::string("dialog\t") + (bounds.right == units.right && bounds.bottom == units.bottom ? "250x62" : "other") +
          "\t" + std::to_string(bounds.right) + "x" + std::to_string(bounds.bottom));
    EnumChildWindows(dialog, PrintChild, 0);
  }
  Print("dirty\t" + Hex(propertyPage->IsPageDirty()));
  Print("apply\t" + Hex(propertyPage->Apply()));
  Print("deactivate\t" + Hex(propertyPage->Deactivate()));
  propertyPage->SetObjects(0, nullptr);
  DestroyWindow(parent);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    Print("usage: cardlet_probe dispid|memory|pages <clsid> [n]");
    return 2;
  }
  const std::wstring command = argv[1];
  CLSID clsid{};
  if (FAILED(CLSIDFromString(argv[2], &clsid))) {
    Print("fail\tclsid");
    return 2;
  }
  const long count = argc > 3 ? std::wcstol(argv[3], nullptr, 10) : 1;
  OleInitialize(nullptr);
  Print("acp\t" + std::to_string(GetACP()));
  int status = 0;
  {
    win::ComPtr<IDispatch> control;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.put_void());
    if (FAILED(hr)) {
      Print("fail\tcreate\t" + Hex(hr));
      OleUninitialize();
      return 1;
    }
    if (command == L"dispid") {
      for (long i = 0; i < count; ++i) {
        std::string text = CallOne(control.get(), hr);
        Print("result\t" + Hex(hr) + "\t" + text);
      }
    } else if (command == L"memory") {
      for (int i = 0; i < 20; ++i) CallOne(control.get(), hr);  // first-use allocations
      const host::ResourceFigures before = host::ProbeResources();
      long failed = 0;
      for (long i = 0; i < count; ++i) {
        CallOne(control.get(), hr);
        if (FAILED(hr)) ++failed;
      }
      const host::ResourceFigures after = host::ProbeResources();
      Print("memory\t" + std::to_string(failed) + "\t" + std::to_string(before.heap_bytes) + "\t" +
            std::to_string(after.heap_bytes) + "\t" + std::to_string(before.private_bytes) + "\t" +
            std::to_string(after.private_bytes));
    } else if (command == L"pages") {
      status = Pages(control.get());
    } else {
      Print("usage: unknown command");
      status = 2;
    }
  }
  CoFreeUnusedLibraries();
  OleUninitialize();
  Print("end");
  return status;
}
