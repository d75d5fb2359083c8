#pragma once
// Control extents come in HIMETRIC (0.01 mm); the host lays controls out in pixels at
// 96 DPI, as a browser at 100 % zoom does.
#include <windows.h>

namespace container {

inline constexpr int kPixelsPerInch = 96;
inline constexpr int kHimetricPerInch = 2540;

inline LONG HimetricToPixels(LONG himetric) {
  return MulDiv(himetric, kPixelsPerInch, kHimetricPerInch);
}

inline LONG PixelsToHimetric(LONG pixels) {
  return MulDiv(pixels, kHimetricPerInch, kPixelsPerInch);
}

}  // namespace container
