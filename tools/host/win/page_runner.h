#pragma once
// The host's page mode: runs an HTML page the way a browser runs it for its controls.
// Each <object> is created and activated (its <param>s through IPersistPropertyBag::Load),
// the <script> blocks run in document order in the platform's JScript and VBScript
// engines with every object as a named item beside `window` and `document`, and the
// event handlers of both forms are called when an object fires. The page ends when a
// script calls window.close(), when its time is up, or at the first script error.
// Clicks an operator would make (--click) run after the scripts, in order.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/page.h"
#include "control_proxy.h"
#include "control_session.h"
#include "container/host_window.h"
#include "page_dom.h"
#include "script_engine.h"
#include "container/variant.h"

namespace host {

struct PageOptions {
  DWORD timeMs = 30000;                                       // --time
  std::vector<std::pair<std::string, std::string>> values;    // --value id=text
  std::vector<std::string> clicks;                            // --click id, in order
};

class PageRunner final : public PageServices, public ScriptOwner {
 public:
  PageRunner(const Page& page, PageOptions options);
  ~PageRunner() override;
  PageRunner(const PageRunner&) = delete;
  PageRunner& operator=(const PageRunner&) = delete;

  // Returns the exit code (kExitDone, kExitScriptError, kExitCreateFailed).
  int Run();

  // PageServices
  void Alert(const std::u16string& text) override;
  long SetTimeout(const VARIANT& code, long ms) override;
  void ClearTimeout(long id) override;
  void Close() override { closed_ = true; }
  IDispatch* ElementById(const std::u16string& id) override;
  IDispatch* Document() override { return document_.get(); }
  void ElementChanged(const std::u16string& id, const char* property, const std::u16string& value) override;

  // ScriptOwner
  IUnknown* NamedItem(const std::wstring& name) override;
  HWND Window() override { return window_.handle(); }
  void ScriptError(int line, const std::string& description) override;

 private:
  class ObjectEvents;
  struct Timer {
    long id;
    container::Variant code;
  };

  bool CreateObjects();
  bool RunScripts();
  bool Click(const std::string& id);
  ScriptEngine* Engine(const std::string& language);
  void FireHandlers(const std::string& objectId, const std::string& event, const DISPPARAMS* params);
  void RunTimer(UINT_PTR timer);
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);

  const Page& page_;
  PageOptions options_;
  container::HostWindow window_;
  win::ComPtr<WindowObject> windowObject_;
  win::ComPtr<DocumentObject> document_;
  std::map<std::u16string, win::ComPtr<ElementObject>> elements_;
  struct Object {
    std::string id;
    std::unique_ptr<ObjectEvents> events;
    std::unique_ptr<ControlSession> session;
    win::ComPtr<ControlProxy> proxy;
  };
  std::vector<Object> objects_;
  std::map<std::string, std::unique_ptr<ScriptEngine>> engines_;
  std::vector<PageHandler> handlers_;
  std::map<UINT_PTR, std::unique_ptr<Timer>> timers_;
  long nextTimer_ = 1;
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace host
