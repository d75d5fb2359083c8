#pragma once
// What the host does with a control's events: the shared sink hands them over as
// DISPPARAMS; the host takes the arguments apart for its log (in order, by-reference
// values followed) and passes both on.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "../core/logged_value.h"
#include "container/event_sink.h"
#include "variant_convert.h"

namespace host {

class EventListener : public container::EventHandler {
 public:
  // Runs on the host's thread, inside the control's firing call. Must not throw.
  virtual void OnEvent(const std::string& name, const std::vector<LoggedValue>& args) = 0;
  // The same, with the event's own arguments for a listener that passes them on (a
  // page's script handler); `params` holds them last first, as the control gave them.
  virtual void OnEventWithParams(const std::string& name, const std::vector<LoggedValue>& args,
                                 const DISPPARAMS* /*params*/) {
    OnEvent(name, args);
  }

  void OnFired(const std::string& name, const DISPPARAMS* params) final {
    std::vector<LoggedValue> args;
    if (params && params->rgvarg) {
      // DISPPARAMS holds the arguments last first.
      for (UINT i = params->cArgs; i > 0; --i) args.push_back(FromVariant(params->rgvarg[i - 1]));
    }
    OnEventWithParams(name, args, params);
  }
};

}  // namespace host
