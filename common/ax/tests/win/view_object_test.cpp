// The view part: drawing the face into a device context and the container's view sink.
#include "check.h"
#include "test_objects.h"

namespace ax_check {

AX_CASE(ViewDrawsTheContentIntoTheBoundsItIsGiven) {
  auto control = ax::MakeObject<TestControl>(false);
  HDC dc = CreateCompatibleDC(nullptr);
  const RECTL bounds{5, 6, 75, 46};
  CHECK_HR(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
  CHECK(control->draws == 1);
  CHECK(control->drawn.left == 5 && control->drawn.top == 6 && control->drawn.right == 75 &&
        control->drawn.bottom == 46);
  CHECK_HR(control->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
           DV_E_DVASPECT);
  CHECK_HR(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
           E_INVALIDARG);
  // No bounds and no window to measure.
  CHECK_HR(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0),
           E_INVALIDARG);
  CHECK(control->draws == 1);
  DeleteDC(dc);
}

AX_CASE(ViewDrawsIntoItsWindowWhenGivenNoBounds) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<TestSite>();
  CHECK_HR(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.get(), 0, nullptr, nullptr), S_OK);
  HDC dc = CreateCompatibleDC(nullptr);
  const int before = control->draws;
  CHECK_HR(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0), S_OK);
  CHECK(control->draws == before + 1);
  CHECK(control->drawn.left == 0 && control->drawn.right == 100 && control->drawn.bottom == 50);
  DeleteDC(dc);
  control->InPlaceDeactivate();
}

AX_CASE(ViewKeepsOneSinkAndAnswersTheObjectsExtent) {
  auto control = ax::MakeObject<TestControl>(false);
  LOGPALETTE* colors = reinterpret_cast<LOGPALETTE*>(0x1);
  CHECK_HR(control->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &colors), S_FALSE);
  CHECK(colors == nullptr);
  DWORD aspects = 9, flags = 9;
  IAdviseSink* sink = reinterpret_cast<IAdviseSink*>(0x1);
  CHECK_HR(control->GetAdvise(&aspects, &flags, &sink), S_OK);
  CHECK(aspects == 0 && flags == 0 && sink == nullptr);
  CHECK_HR(control->Freeze(DVASPECT_CONTENT, -1, nullptr, nullptr), E_NOTIMPL);
  CHECK_HR(control->Unfreeze(0), E_NOTIMPL);
  SIZEL size{};
  CHECK_HR(static_cast<IViewObject2*>(control.get())->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
  CHECK(size.cx == kControlExtent.cx && size.cy == kControlExtent.cy);
  CHECK_HR(static_cast<IViewObject2*>(control.get())->GetExtent(DVASPECT_DOCPRINT, -1, nullptr, &size),
           DV_E_DVASPECT);
}

}  // namespace ax_check
