#pragma once
#include <windows.h>

namespace plover {

// The control's natural size: 1215 x 495 twips (81 x 33 pixels at 96 dots an inch).
inline constexpr SIZE kExtentTwips{1215, 495};
// The same in HIMETRIC, as containers ask for it (2540 to the inch, 1440 twips to the inch).
inline constexpr SIZEL kExtentHimetric{(kExtentTwips.cx * 2540 + 720) / 1440,
                                       (kExtentTwips.cy * 2540 + 720) / 1440};

}  // namespace plover
