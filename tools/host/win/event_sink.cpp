#include "event_sink.h"

#include "log_writer.h"
#include "win/bstr.h"
#include "variant_convert.h"

namespace host {

std::string EventSink::NameOf(DISPID id) const {
  if (info_) {
    win::Bstr name;
    UINT found = 0;
    if (SUCCEEDED(info_->GetNames(id, name.put(), 1, &found)) && found == 1 && name.get()) {
      return Narrow(name.get(), name.length());
    }
  }
  return "dispid:" + std::to_string(id);
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  if (!listener_) return S_OK;
  // Keep this sink alive even if a handler releases the control (and so unadvises us).
  win::ComPtr<EventSink> self(this);
  try {
    std::vector<LoggedValue> args;
    if (params && params->rgvarg) {
      // DISPPARAMS holds the arguments last first.
      for (UINT i = params->cArgs; i > 0; --i) args.push_back(FromVariant(params->rgvarg[i - 1]));
    }
    listener_->OnEventWithParams(NameOf(id), args, params);
  } catch (...) {
    // Nothing may unwind into the control's firing code.
  }
  return S_OK;
}

}  // namespace host
