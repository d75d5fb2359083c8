#include "ax/shell_control.h"

namespace ax {

void DrawShellFace(HDC dc, const RECT& bounds) {
  FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

HRESULT ExchangeShellProperties(ControlCore& control, PropertyExchange& exchange) {
  LONG version = kShellPersistedVersion;
  HRESULT hr = exchange.Long(L"_Version", version, kShellPersistedVersion);
  if (FAILED(hr)) return hr;
  SIZEL extent = control.ExtentHimetric();
  hr = exchange.Long(L"_ExtentX", extent.cx, kShellDefaultExtent.cx);
  if (SUCCEEDED(hr)) hr = exchange.Long(L"_ExtentY", extent.cy, kShellDefaultExtent.cy);
  if (SUCCEEDED(hr) && exchange.Loading()) control.SetExtentHimetric(extent);
  return hr;
}

}  // namespace ax
