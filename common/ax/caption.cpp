#include "ax/caption.h"

#include "win/gdi_objects.h"

namespace ax {

void DrawCaption(HDC dc, const RECT& area, const Caption& caption, int height, int naturalHeight) {
  const int nominalHeight = MulDiv(caption.hundredthsOfPoint, GetDeviceCaps(dc, LOGPIXELSY), 7200);
  LOGFONTW font{};
  font.lfHeight = -MulDiv(nominalHeight, height, naturalHeight > 0 ? naturalHeight : height);
  font.lfWeight = FW_BOLD;
  font.lfCharSet = caption.charSet;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, caption.faceName, LF_FACESIZE);
  const win::GdiObject fontObject(CreateFontIndirectW(&font));

  const win::Selection selectedFont(dc, fontObject.get());
  const COLORREF oldText = SetTextColor(dc, caption.colour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT text = area;
  DrawTextW(dc, caption.text, -1, &text, caption.format | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
}

}  // namespace ax
