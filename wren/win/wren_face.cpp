#include "wren_face.h"

#include "win/gdi_objects.h"

namespace wren {
namespace {

// Sizes in twips: the control and the label on it.
constexpr int kControlWidth = 885, kControlHeight = 450;
constexpr int kLabelWidth = 855, kLabelHeight = 375;
constexpr int kTwipsPerPixel = 15;
constexpr int kFontHundredthsOfPoint = 1125;
constexpr COLORREF kTextColour = RGB(192, 0, 0);
constexpr COLORREF kLabelColour = RGB(128, 255, 255);
constexpr wchar_t kFaceName[] = L"\x5B8B\x4F53";  // the Song typeface of GB2312 systems
constexpr wchar_t kCaption[] = L"Wren";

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

  // The type keeps its size relative to the control when the face is drawn larger.
  const int naturalHeight = kControlHeight / kTwipsPerPixel;
  const int fontHeight = -MulDiv(MulDiv(kFontHundredthsOfPoint, GetDeviceCaps(dc, LOGPIXELSY), 7200), height,
                                 naturalHeight);
  LOGFONTW font{};
  font.lfHeight = fontHeight;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = GB2312_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, kFaceName, LF_FACESIZE);
  const win::GdiObject fontObject(CreateFontIndirectW(&font));

  const win::Selection selectedFont(dc, fontObject.get());
  const COLORREF oldText = SetTextColor(dc, kTextColour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT text = label;
  DrawTextW(dc, kCaption, -1, &text, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
}

}  // namespace wren
