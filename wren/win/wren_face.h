#pragma once
#include <windows.h>

namespace wren {

// The control's face: the label "Wren" at the top-left corner, in red bold 11.25-point
// type of the GB2312 character set on a light cyan ground, scaled to `bounds`.
void DrawWrenFace(HDC dc, const RECT& bounds);

}  // namespace wren
