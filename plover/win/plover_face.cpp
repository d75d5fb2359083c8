#include "plover_face.h"

#include "plover_extent.h"
#include "win/gdi_objects.h"

namespace plover {
namespace {

constexpr int kFontPoints = 12;
constexpr COLORREF kTextColour = RGB(0, 0, 128);
constexpr COLORREF kLabelColour = RGB(255, 255, 225);
constexpr COLORREF kBorderColour = RGB(128, 128, 128);
constexpr wchar_t kFaceName[] = L"MS Sans Serif";
constexpr wchar_t kCaption[] = L"Plover";

}  // namespace

void DrawPloverFace(HDC dc, const RECT& bounds) {
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return;

  win::GdiObject ground(CreateSolidBrush(kLabelColour));
  FillRect(dc, &bounds, static_cast<HBRUSH>(ground.get()));
  win::GdiObject border(CreateSolidBrush(kBorderColour));
  FrameRect(dc, &bounds, static_cast<HBRUSH>(border.get()));

  // The type keeps its size relative to the control when the face is drawn larger or
  // smaller than the control's natural size.
  const int naturalHeight = MulDiv(kExtentTwips.cy, GetDeviceCaps(dc, LOGPIXELSY), 1440);
  const int pointHeight = MulDiv(kFontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  LOGFONTW font{};
  font.lfHeight = -MulDiv(pointHeight, height, naturalHeight > 0 ? naturalHeight : height);
  font.lfWeight = FW_BOLD;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, kFaceName, LF_FACESIZE);
  win::GdiObject fontObject(CreateFontIndirectW(&font));

  win::Selection selected(dc, fontObject.get());
  const COLORREF oldText = SetTextColor(dc, kTextColour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT text = bounds;
  DrawTextW(dc, kCaption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
}

}  // namespace plover
