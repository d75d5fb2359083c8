#include "wren_face.h"

#include "ax/caption.h"
#include "win/gdi_objects.h"

namespace wren {
namespace {

// Sizes in twips: the control and the label on it.
constexpr int kControlWidth = 885, kControlHeight = 450;
constexpr int kLabelWidth = 855, kLabelHeight = 375;
constexpr int kTwipsPerPixel = 15;
constexpr COLORREF kLabelColour = RGB(128, 255, 255);
// The Song typeface of GB2312 systems.
constexpr ax::Caption kCaption{L"Wren", L"\x5B8B\x4F53", GB2312_CHARSET, 1125, RGB(192, 0, 0),
                               DT_LEFT | DT_TOP | DT_WORDBREAK};

}  // namespace

void DrawWrenFace(HDC dc, const RECT& bounds) {
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return;

  const win::GdiObject ground(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  FillRect(dc, &bounds, ground.brush());

  const RECT label{bounds.left, bounds.top, bounds.left + MulDiv(width, kLabelWidth, kControlWidth),
                   bounds.top + MulDiv(height, kLabelHeight, kControlHeight)};
  const win::GdiObject labelBrush(CreateSolidBrush(kLabelColour));
  FillRect(dc, &label, labelBrush.brush());

  // The type's natural size is for the control's natural height in pixels at 15 twips a pixel.
  ax::DrawCaption(dc, label, kCaption, height, kControlHeight / kTwipsPerPixel);
}

}  // namespace wren
