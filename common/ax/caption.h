#pragma once
// A control's caption: one line of bold type drawn on the control's face, sized so that
// it keeps its size relative to the control when the face is drawn larger or smaller
// than the control's natural size (a container's zoom, a print preview).
#include <windows.h>

namespace ax {

struct Caption {
  const wchar_t* text;
  const wchar_t* faceName;
  BYTE charSet;           // lfCharSet of the font
  int hundredthsOfPoint;  // the type's size at the control's natural size: 1200 is 12 pt
  COLORREF colour;
  UINT format;  // DrawText's DT_ flags: where the text sits in `area`
};

// Draws `caption` in `area`, transparently over what is there. `height` is the height
// the face is drawn at and `naturalHeight` the control's natural height, both in the
// device's pixels; a natural height of 0 or less draws the type at its nominal size.
void DrawCaption(HDC dc, const RECT& area, const Caption& caption, int height, int naturalHeight);

}  // namespace ax
