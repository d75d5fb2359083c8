#pragma once
// One hosted control, from creation to release, driven the way a browser drives the
// controls of a page: safety questions, persistence initialisation, client site,
// in-place activation in the host window, an event sink on the default source
// interface, and calls through IDispatch by name.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <string>
#include <utility>
#include <vector>

#include "../core/script_arg.h"
#include "container/embedded_control.h"
#include "win/com_ptr.h"
#include "event_listener.h"
#include "container/host_window.h"

namespace host {

// Logs an `error` record of a failed call: the HRESULT and, for DISP_E_EXCEPTION, what
// EXCEPINFO says (deferred fill-in done here, once).
void LogError(const std::string& member, HRESULT hr, EXCEPINFO& excep);

class ControlSession final : private container::EmbeddingObserver {
 public:
  ControlSession(container::HostWindow& window, EventListener& listener)
      : embedded_(window, listener, *this, L"host") {}
  ControlSession(const ControlSession&) = delete;
  ControlSession& operator=(const ControlSession&) = delete;
  ~ControlSession() override { Release(); }

  // Everything up to advising the sink. Logs `created` (or `fail create`) and the
  // safety answers; a later step that fails is logged and the control stays usable
  // as far as it got. Returns the creation's HRESULT.
  // How the event connection point is found: through the default source interface (as
  // browsers do), or as the first point the control enumerates (as some containers do).
  using Events = container::EmbeddedControl::Events;
  // With `params` the persistence is initialised by IPersistPropertyBag::Load from a bag
  // holding them, as a browser does for an <object> with <param>s; without, by InitNew.
  using Properties = std::vector<std::pair<std::string, ScriptArg>>;
  HRESULT Create(const std::string& name, Events events = Events::kDefaultSource,
                 const Properties* params = nullptr);

  // Invokes `member` with `flags` (DISPATCH_*) and logs the result or the error.
  void Invoke(const std::string& member, WORD flags, const std::vector<ScriptArg>& args);

  void LogExtent();
  void Draw(const std::wstring& path);
  void Save();
  void Load(const Properties& properties);

  // Deactivates, closes, unadvises and drops every interface. Returns the control's
  // IUnknown so that the caller decides when the last reference goes (a control must
  // not be destroyed while one of its own events is still on the stack).
  win::ComPtr<IUnknown> Release();
  bool alive() const { return embedded_.alive(); }
  // The control and the site it was given, for tools that go past IDispatch.
  IUnknown* unknown() const { return embedded_.unknown(); }
  IOleClientSite* site() const { return embedded_.site(); }
  const CLSID& clsid() const { return embedded_.clsid(); }
  const win::ComPtr<IDispatch>& dispatch() const { return embedded_.dispatch(); }

 private:
  // container::EmbeddingObserver: the records of the steps.
  void OnCreated(IUnknown* control, const CLSID& clsid) override;
  void OnStepFailed(const char* step, HRESULT hr) override;
  HRESULT LoadFromBag(IUnknown* control, const Properties& properties);

  container::EmbeddedControl embedded_;
  std::string progid_;  // of the control being created, for its `created` record
};

}  // namespace host
