#include "harkline_ctrl.h"

#include "Harkline_identity.h"
#include "ax/bstr.h"
#include "ax/errors.h"

namespace harkline {

CHarklineCtrl::CHarklineCtrl()
    : ShellControl({&CLSID_Harkline, &DIID__DHarklineEvents, &CLSID_HarklinePropPage}),
      m_socket(&notifyWindow_),
      waveOut_(&notifyWindow_),
      dispatch_(DIID__DHarkline, DispatchEntries()),
      monitor_(MonitorServices{m_socket, resolver_, waveOut_, debug_, codePage_, *this}),
      notifyWindow_([this](UINT message, WPARAM wParam, LPARAM lParam) {
        return OnNotification(message, wParam, lParam);
      }) {}

CHarklineCtrl::~CHarklineCtrl() {
  // The socket and the device post to the notification window, which goes before the
  // monitor: close them while it stands.
  try {
    monitor_.Teardown();
  } catch (...) {
    // Only a diagnostic line can fail (no memory); the monitor finishes in its destructor.
  }
}

HRESULT CHarklineCtrl::Create(REFIID iid, void** object) { return ax::CreateAndQuery<CHarklineCtrl>(iid, object); }

bool CHarklineCtrl::OnNotification(UINT message, WPARAM wParam, LPARAM lParam) {
  // A notification may end in an event whose handler releases the control while the
  // socket or the device adapter is still inside its call.
  HRESULT hr = S_FALSE;
  DeliverNotification([&] {
    hr = ax::Guard([&] {
      const bool handled = m_socket.HandleMessage(message, wParam, lParam, monitor_) ||
                           waveOut_.HandleMessage(message, wParam, lParam, monitor_);
      return handled ? S_OK : S_FALSE;
    });
  });
  return hr == S_OK;
}

std::vector<ax::DispatchEntry> CHarklineCtrl::DispatchEntries() {
  auto shortArgument = [](void (CallMonitor::*method)(int16_t), CallMonitor& monitor) {
    return [method, &monitor](ax::Arguments& args, VARIANT*) -> HRESULT {
      SHORT ch = 0;
      HRESULT hr = args.Short(0, &ch);
      if (FAILED(hr)) return hr;
      (monitor.*method)(ch);
      return S_OK;
    };
  };
  return {
      {DISPID_CONNECTSVR, 2,
       [this](ax::Arguments& args, VARIANT*) -> HRESULT {
         win::Bstr address;
         LONG tcpPort = 0;
         HRESULT hr = args.Bstr(0, address.put());
         if (SUCCEEDED(hr)) hr = args.Long(1, &tcpPort);
         if (FAILED(hr)) return hr;
         monitor_.ConnectSvr(ax::ToU16(address.get()), tcpPort);
         return S_OK;
       }},
      {DISPID_LISTENTELE, 1, shortArgument(&CallMonitor::ListenTele, monitor_)},
      {DISPID_LISTENSTOP, 1, shortArgument(&CallMonitor::ListenStop, monitor_)},
      {DISPID_STOPTELE, 1, shortArgument(&CallMonitor::StopTele, monitor_)},
      {DISPID_DISCONNECTSVR, 0,
       [this](ax::Arguments&, VARIANT*) -> HRESULT {
         monitor_.DisconnectSvr();
         return S_OK;
       }},
      {DISPID_INSERTVOC, 2,
       [this](ax::Arguments& args, VARIANT*) -> HRESULT {
         SHORT ch = 0, voc = 0;
         HRESULT hr = args.Short(0, &ch);
         if (SUCCEEDED(hr)) hr = args.Short(1, &voc);
         if (FAILED(hr)) return hr;
         monitor_.InsertVoc(ch, voc);
         return S_OK;
       }},
  };
}

void CHarklineCtrl::OnConnectSvr(int16_t Code) {
  VARIANT arg;
  VariantInit(&arg);
  V_VT(&arg) = VT_I2;
  V_I2(&arg) = Code;
  DISPPARAMS params{&arg, nullptr, 1, 0};
  FireEvent(DISPID_ONCONNECTSVR, &params);
}

void CHarklineCtrl::OnSvrClose() { FireEvent(DISPID_ONSVRCLOSE); }

}  // namespace harkline
