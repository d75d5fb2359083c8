// The Wren library: its one class, its registry layout and its start-up routine.
#include "control.h"
#include "module.h"
#include "safety/safety_options.h"
#include "wren_control.h"

namespace {

ax::ModuleDescription Describe() {
  ax::ModuleDescription module;
  module.classes = {{&CLSID_Wren, &wren::WrenControl::Create}};
  module.registry = ax::ControlClassEntries({L"{54A61884-0949-41BE-8FB9-DB55BCCE486C}", L"Wren", L"PWren.Wren",
                                             L"{81AF0E19-14BD-4DD4-A6B8-F96955217157}", L"8.0",
                                             ax::kWindowedControlMiscStatus});
  // Safe for scripting and for initialisation: the library's start-up in each thread.
  module.threadStartup = &safety::MarkThreadSafe;
  return module;
}

}  // namespace

const ax::ModuleDescription& ax::ThisModule() {
  static const ModuleDescription module = Describe();
  return module;
}
