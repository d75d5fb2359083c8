#include "plover_face.h"

#include "ax/caption.h"
#include "plover_extent.h"
#include "win/gdi_objects.h"

namespace plover {
namespace {

constexpr COLORREF kLabelColour = RGB(255, 255, 225);
constexpr COLORREF kBorderColour = RGB(128, 128, 128);
constexpr ax::Caption kCaption{L"Plover", L"MS Sans Serif", DEFAULT_CHARSET, 1200, RGB(0, 0, 128),
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE};

}  // namespace

void DrawPloverFace(HDC dc, const RECT& bounds) {
  if (IsRectEmpty(&bounds)) return;

  win::GdiObject ground(CreateSolidBrush(kLabelColour));
  FillRect(dc, &bounds, ground.brush());
  win::GdiObject border(CreateSolidBrush(kBorderColour));
  FrameRect(dc, &bounds, border.brush());

  const int naturalHeight = MulDiv(kExtentTwips.cy, GetDeviceCaps(dc, LOGPIXELSY), 1440);
  ax::DrawCaption(dc, bounds, kCaption, bounds.bottom - bounds.top, naturalHeight);
}

}  // namespace plover
