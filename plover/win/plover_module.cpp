// The Plover library: its one class and its registry layout. The scripting-safety flags
// are set by each control as it is made (plover_activex.cpp), not by the library.
#include <string>

#include "control.h"
#include "module.h"
#include "plover_activex.h"
#include "plover_resources.h"

namespace {

ax::ModuleDescription Describe() {
  ax::ModuleDescription module;
  module.classes = {{&CLSID_Plover, &plover::PloverActiveX::Create}};
  module.registry = ax::ControlClassEntries({L"{B56F7942-B054-416C-9BF8-C7339EB593D1}", L"Plover",
                                             L"PloverOCX.Plover", L"{27627409-8E27-4F4D-82A2-024762FAF2F1}",
                                             L"1.0", ax::kWindowedControlMiscStatus});
  // The toolbox picture: this DLL's bitmap resource.
  module.registry.push_back(ax::RegistryEntry::Text(L"CLSID\\{B56F7942-B054-416C-9BF8-C7339EB593D1}\\ToolboxBitmap32",
                                                    L"", L"%MODULE%, " + std::to_wstring(IDB_PLOVER_TOOLBOX)));
  return module;
}

}  // namespace

const ax::ModuleDescription& ax::ThisModule() {
  static const ModuleDescription module = Describe();
  return module;
}
