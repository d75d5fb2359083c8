#include "event_sink.h"

#include "text/utf.h"
#include "win/bstr.h"

namespace container {

std::string EventSink::NameOf(DISPID id) const {
  if (info_) {
    win::Bstr name;
    UINT found = 0;
    if (SUCCEEDED(info_->GetNames(id, name.put(), 1, &found)) && found == 1 && name.get()) {
      return text::Utf16ToUtf8(
          std::u16string_view(reinterpret_cast<const char16_t*>(name.get()), name.length()));
    }
  }
  return "dispid:" + std::to_string(id);
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  if (!handler_) return S_OK;
  // Keep this sink alive even if a handler releases the control (and so unadvises us).
  win::ComPtr<EventSink> self(this);
  try {
    handler_->OnFired(NameOf(id), params);
  } catch (...) {
    // Nothing may unwind into the control's firing code.
  }
  return S_OK;
}

}  // namespace container
