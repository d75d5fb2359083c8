#pragma once
// The control shell that the class-library style controls (Harkline, Cardlet) share on
// top of Control: the framework's initial size of 100 by 50 pixels, the windowed
// control's misc status, one property page, a face that is a white rectangle with an
// ellipse touching its four sides, and persistence of the exchange version 1.0 followed
// by the extent.
#include "ax/control.h"

namespace ax {

struct ShellIdentity {
  const CLSID* clsid;
  const IID* events;
  const CLSID* propertyPage;
};

// The framework's default initial size at 96 pixels to the inch, in HIMETRIC.
inline constexpr SIZEL kShellDefaultExtent{(100 * 2540 + 48) / 96, (50 * 2540 + 48) / 96};
// The exchange version (major 1, minor 0); older versions load as they are.
inline constexpr LONG kShellPersistedVersion = 0x00010000;

// The shell's face and its persisted properties, for any control's core.
void DrawShellFace(HDC dc, const RECT& bounds);
HRESULT ExchangeShellProperties(ControlCore& control, PropertyExchange& exchange);

template <typename Self, typename... Extra>
class ShellControl : public Control<Self, Extra...> {
 public:
  explicit ShellControl(const ShellIdentity& identity)
      : Control<Self, Extra...>(
            {identity.clsid, identity.events, kShellDefaultExtent, kWindowedControlMiscStatus, identity.propertyPage}) {}

 protected:
  void OnDraw(HDC dc, const RECT& bounds) override { DrawShellFace(dc, bounds); }
  HRESULT ExchangeProperties(PropertyExchange& exchange) override { return ExchangeShellProperties(*this, exchange); }
};

}  // namespace ax
