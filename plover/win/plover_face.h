#pragma once
#include <windows.h>

namespace plover {

// The control's face: one label over the whole control with the caption "Plover" in
// bold 12-point MS Sans Serif, scaled to `bounds`.
void DrawPloverFace(HDC dc, const RECT& bounds);

}  // namespace plover
