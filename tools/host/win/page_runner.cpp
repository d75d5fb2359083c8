#include "page_runner.h"

#include <algorithm>
#include <cctype>

#include "../core/logged_value.h"
#include "../core/text_codec.h"
#include "log_writer.h"
#include "message_pump.h"
#include "script_runner.h"
#include "variant_convert.h"

namespace host {
namespace {

// The one page of this process: thread timers call back without a context.
PageRunner* g_page = nullptr;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "clsid:XXXX" -> "{XXXX}"; anything else is a ProgID (or already "{...}").
std::string ClassName(const std::string& classid) {
  if (Lower(classid.substr(0, 6)) == "clsid:") return "{" + classid.substr(6) + "}";
  return classid;
}

std::u16string Utf16(const std::string& utf8) {
  const std::wstring wide = Widen(utf8);
  return std::u16string(wide.begin(), wide.end());
}

std::string Quoted(const std::u16string& text) { return "\"" + EscapeText(text) + "\""; }

}  // namespace

// Hands an object's events to the log and to the page's handlers.
class PageRunner::ObjectEvents final : public EventListener {
 public:
  ObjectEvents(PageRunner& runner, std::string id) : runner_(runner), id_(std::move(id)) {}
  void OnEvent(const std::string& name, const std::vector<LoggedValue>& args) override {
    OnEventWithParams(name, args, nullptr);
  }
  void OnEventWithParams(const std::string& name, const std::vector<LoggedValue>& args,
                         const DISPPARAMS* params) override {
    std::vector<std::string> record{"event", id_ + "." + name};
    for (const LoggedValue& v : args) record.push_back(FormatValue(v));
    WriteRecord(record);
    runner_.FireHandlers(id_, name, params);
  }

 private:
  PageRunner& runner_;
  std::string id_;
};

PageRunner::PageRunner(const Page& page, PageOptions options) : page_(page), options_(std::move(options)) {
  g_page = this;
}

PageRunner::~PageRunner() {
  for (auto& [id, timer] : timers_) KillTimer(nullptr, id);
  timers_.clear();
  // Scripts go before the objects they hold; each control is released as by a browser
  // leaving the page.
  for (auto& [language, engine] : engines_) engine->Close();
  engines_.clear();
  for (Object& o : objects_) {
    if (o.proxy) o.proxy->Detach();
    if (o.session) o.session->Release();
  }
  objects_.clear();
  g_page = nullptr;
}

int PageRunner::Run() {
  windowObject_ = ax::MakeObject<WindowObject>(*this);
  document_ = ax::MakeObject<DocumentObject>(*this);
  if (!windowObject_ || !document_) return 1;
  for (const PageElement& e : page_.elements) {
    std::string value = e.value;
    for (const auto& [id, preset] : options_.values)
      if (id == e.id) value = preset;
    elements_[Utf16(e.id)] = ax::MakeObject<ElementObject>(*this, Utf16(e.id), Utf16(value), Utf16(e.text));
  }
  if (!CreateObjects()) return kExitCreateFailed;
  bool ran = RunScripts();
  for (const std::string& id : options_.clicks) {
    if (!ran || closed_) break;
    ran = Click(id);
  }
  if (ran && !closed_) {
    const bool ended = PumpUntil(options_.timeMs, [this] { return closed_ || failed_; });
    if (!ended) WriteRecord({"timeout", "page"});
  }
  if (closed_ && !failed_) WriteRecord({"closed"});
  return failed_ ? kExitScriptError : kExitDone;
}

bool PageRunner::CreateObjects() {
  for (const PageObject& po : page_.objects) {
    Object o;
    o.id = po.id;
    o.events = std::make_unique<ObjectEvents>(*this, po.id);
    o.session = std::make_unique<ControlSession>(window_, *o.events);
    WriteRecord({"object", po.id, po.classid});
    ControlSession::Properties params;
    for (const auto& [name, value] : po.params) {
      ScriptArg arg;
      arg.kind = ArgKind::Text;
      arg.text = Utf16(value);
      params.emplace_back(name, arg);
    }
    if (FAILED(o.session->Create(ClassName(po.classid), ControlSession::Events::kDefaultSource,
                                 po.params.empty() ? nullptr : &params)))
      return false;
    o.proxy = ax::MakeObject<ControlProxy>(po.id, o.session->dispatch());
    objects_.push_back(std::move(o));
  }
  return true;
}

ScriptEngine* PageRunner::Engine(const std::string& language) {
  auto found = engines_.find(language);
  if (found != engines_.end()) return found->second.get();
  std::vector<ScriptItem> items{{L"window", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS},
                               {L"document", SCRIPTITEM_ISVISIBLE}};
  for (const Object& o : objects_)
    if (!o.id.empty()) items.push_back({Widen(o.id), SCRIPTITEM_ISVISIBLE});
  HRESULT hr = S_OK;
  std::unique_ptr<ScriptEngine> engine = ScriptEngine::Start(language, *this, items, hr);
  if (!engine) {
    WriteRecord({"fail", "engine", language, FormatHresult(hr)});
    failed_ = true;
    return nullptr;
  }
  return (engines_[language] = std::move(engine)).get();
}

bool PageRunner::RunScripts() {
  for (const PageScript& script : page_.scripts) {
    ScriptEngine* engine = Engine(script.language);
    if (!engine) return false;
    const std::string text = PrepareScript(script, handlers_);
    engine->Run(text, script.line);
    if (failed_ || closed_) return !failed_;
  }
  return true;
}

// A click on an element runs its onclick attribute as a browser does, in JScript.
bool PageRunner::Click(const std::string& id) {
  const auto element = std::find_if(page_.elements.begin(), page_.elements.end(),
                                    [&](const PageElement& e) { return e.id == id && !e.onclick.empty(); });
  if (element == page_.elements.end()) {
    ScriptError(0, "no element " + id + " with an onclick");
    return false;
  }
  WriteRecord({"click", id});
  ScriptEngine* engine = Engine("jscript");
  if (!engine) return false;
  engine->Run(element->onclick, 0);
  return !failed_;
}

void PageRunner::FireHandlers(const std::string& objectId, const std::string& event, const DISPPARAMS* params) {
  if (failed_) return;
  const std::string wanted = Lower(event);
  for (const PageHandler& h : handlers_) {
    if (h.objectId != objectId || Lower(h.event) != wanted) continue;
    auto engine = engines_.find(h.language);
    if (engine != engines_.end()) engine->second->Call(h.function, params);
    if (failed_) return;
  }
}

IUnknown* PageRunner::NamedItem(const std::wstring& name) {
  if (name == L"window") return windowObject_.get();
  if (name == L"document") return document_.get();
  for (const Object& o : objects_)
    if (Widen(o.id) == name) return o.proxy.get();
  return nullptr;
}

void PageRunner::ScriptError(int line, const std::string& description) {
  if (failed_) return;
  failed_ = true;
  WriteRecord({"scripterror", std::to_string(line), description});
}

void PageRunner::Alert(const std::u16string& text) { WriteRecord({"alert", Quoted(text)}); }

void PageRunner::ElementChanged(const std::u16string& id, const char* property, const std::u16string& value) {
  std::wstring wide(id.begin(), id.end());
  WriteRecord({"set", Narrow(wide) + "." + property, Quoted(value)});
}

IDispatch* PageRunner::ElementById(const std::u16string& id) {
  auto found = elements_.find(id);
  return found == elements_.end() ? nullptr : found->second.get();
}

long PageRunner::SetTimeout(const VARIANT& code, long ms) {
  auto timer = std::make_unique<Timer>();
  timer->id = nextTimer_++;
  if (FAILED(VariantCopyInd(timer->code.get(), const_cast<VARIANT*>(&code)))) return 0;
  const UINT_PTR handle = SetTimer(nullptr, 0, static_cast<UINT>(std::max(ms, 1L)), &PageRunner::OnTimer);
  if (!handle) return 0;
  const long id = timer->id;
  timers_[handle] = std::move(timer);
  return id;
}

void PageRunner::ClearTimeout(long id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second->id != id) continue;
    KillTimer(nullptr, it->first);
    timers_.erase(it);
    return;
  }
}

void CALLBACK PageRunner::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_page) g_page->RunTimer(timer);
}

void PageRunner::RunTimer(UINT_PTR handle) {
  KillTimer(nullptr, handle);  // setTimeout runs once
  auto found = timers_.find(handle);
  if (found == timers_.end() || failed_ || closed_) return;
  std::unique_ptr<Timer> timer = std::move(found->second);
  timers_.erase(found);
  const VARIANT& code = timer->code.value();
  if (code.vt == VT_DISPATCH) {
    ScriptEngine::CallObject(code.pdispVal);
  } else if (code.vt == VT_BSTR) {
    if (ScriptEngine* engine = Engine("jscript")) engine->Run(Narrow(code.bstrVal, SysStringLen(code.bstrVal)), 0);
  }
}

}  // namespace host
