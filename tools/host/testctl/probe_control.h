#pragma once
// The probe control: a complete in-process control (dispatch through its type library,
// events, in-place activation, drawing, persistence, scripting safety) whose methods
// each trigger one behaviour the host must record.
#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>
#include <ole2.h>

#include <string>

#include "com_object.h"
#include "probe.h"
#include "probe_connection.h"
#include "probe_module.h"

namespace probe {

class ProbeControl final : public IProbe,
                           public IProvideClassInfo2,
                           public IConnectionPointContainer,
                           public IOleObject,
                           public IOleInPlaceObject,
                           public IViewObject2,
                           public IPersistPropertyBag,
                           public IPersistStreamInit,
                           public IObjectSafety {
 public:
  // `plain`: the variant without IObjectSafety, IProvideClassInfo(2) and
  // IPersistPropertyBag.
  ProbeControl(const CLSID& clsid, bool plain);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
  STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excep, UINT* arg_error) override;

  // IProbe
  STDMETHODIMP Echo(VARIANT value, VARIANT* result) override;
  STDMETHODIMP Bump(short* number, short* twice) override;
  STDMETHODIMP Fail(BSTR description, LONG number) override;
  STDMETHODIMP Box(BSTR text, BSTR caption, LONG style, LONG* pressed) override;
  STDMETHODIMP Trace(BSTR bytes) override;
  STDMETHODIMP Ping(VARIANT first, VARIANT second) override;
  STDMETHODIMP Tick(LONG interval, LONG count) override;
  STDMETHODIMP get_Caption(BSTR* value) override;
  STDMETHODIMP put_Caption(BSTR value) override;
  STDMETHODIMP get_Count(LONG* value) override;
  STDMETHODIMP put_Count(LONG value) override;
  STDMETHODIMP get_UserMode(VARIANT_BOOL* value) override;
  STDMETHODIMP get_Active(VARIANT_BOOL* value) override;
  STDMETHODIMP Grow(VARIANT* value) override;
  STDMETHODIMP Measure(VARIANT value, LONG* length) override;
  STDMETHODIMP Crash() override;

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD save) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                      LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override;
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow / IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                           LOGPALETTE** colors) override;
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override;

  // IPersist, IPersistPropertyBag, IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) override;
  STDMETHODIMP IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clear_dirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

  // IObjectSafety
  STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                         DWORD* enabled) override;
  STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

  // Called from the control's windows.
  void OnTimer();
  void Paint(HDC dc, const RECT& rect);

 private:
  friend class host::RefCount;
  ~ProbeControl();
  HRESULT DispatchInfo(ITypeInfo** info);
  HRESULT ActivateInPlace(IOleClientSite* site, HWND parent);
  HWND TimerWindow();
  DWORD* SafetyOptionsFor(REFIID iid);

  host::RefCount refs_;
  ModuleRef module_;
  CLSID clsid_;
  bool plain_;
  win::ComPtr<EventConnection> events_;
  win::ComPtr<IOleClientSite> site_;
  win::ComPtr<IOleInPlaceSite> in_place_site_;
  HWND window_ = nullptr;        // the in-place window
  HWND timer_window_ = nullptr;  // message-only window that carries Tick's timer
  SIZEL extent_{2540, 1270};     // 96 x 48 pixels
  std::wstring caption_ = L"probe";
  LONG count_ = 0;
  bool dirty_ = false;
  LONG ticks_left_ = 0;
  LONG ticks_fired_ = 0;
  DWORD dispatch_safety_ = 0;
  DWORD data_safety_ = 0;
};

}  // namespace probe
