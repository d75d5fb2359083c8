#pragma once
// Renders a control through IViewObject::Draw into a 24-bit bitmap of its size and
// writes it as a BMP file, so that tests can look at what a page would show.
#include <windows.h>
#include <oleidl.h>

#include <string>

namespace host {

// `width` and `height` in pixels; the bitmap starts white.
HRESULT DrawToBitmapFile(IViewObject* view, LONG width, LONG height, const std::wstring& path);

}  // namespace host
