// In-place activation: the window in the site's window, UI activation and the frame's
// active object, deactivation, and a site that cannot or will not host the control.
#include "check.h"
#include "test_objects.h"

namespace ax_check {
namespace {

HRESULT Verb(TestControl* control, LONG verb, IOleClientSite* site) {
  return control->DoVerb(verb, nullptr, site, 0, nullptr, nullptr);
}

}  // namespace

AX_CASE(InPlaceActivationMakesAChildWindowWhereTheSitePlacesIt) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<TestSite>();
  CHECK_HR(Verb(control.get(), OLEIVERB_INPLACEACTIVATE, site.get()), S_OK);
  CHECK(site->activations == 1);
  HWND window = nullptr;
  CHECK_HR(control->GetWindow(&window), S_OK);
  CHECK(window != nullptr && GetParent(window) == site->window);
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, site->window, reinterpret_cast<POINT*>(&rect), 2);
  CHECK(rect.left == 10 && rect.top == 20 && rect.right == 110 && rect.bottom == 70);
  // A second activation finds the control active already.
  CHECK_HR(Verb(control.get(), OLEIVERB_SHOW, site.get()), S_OK);
  CHECK(site->activations == 1);
  const RECT moved{0, 0, 40, 30};
  CHECK_HR(control->SetObjectRects(&moved, &moved), S_OK);
  GetClientRect(window, &rect);
  CHECK(rect.right == 40 && rect.bottom == 30);
  CHECK_HR(control->SetObjectRects(nullptr, nullptr), E_POINTER);

  CHECK_HR(control->InPlaceDeactivate(), S_OK);
  CHECK(site->deactivations == 1);
  CHECK(!IsWindow(window));
  window = reinterpret_cast<HWND>(0x1);
  CHECK_HR(control->GetWindow(&window), E_FAIL);
  CHECK(window == nullptr);
  CHECK_HR(control->InPlaceDeactivate(), S_OK);  // not active: nothing to tell
  CHECK(site->deactivations == 1);
  CHECK(ReferencesOf(site.get()) == 1);
}

AX_CASE(UiActivationMakesTheControlTheFramesActiveObjectUntilDeactivated) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<TestSite>();
  CHECK_HR(Verb(control.get(), OLEIVERB_UIACTIVATE, site.get()), S_OK);
  CHECK(site->uiActivations == 1);
  CHECK(site->active.get() == static_cast<IOleInPlaceActiveObject*>(control.get()));
  CHECK_HR(Verb(control.get(), OLEIVERB_UIACTIVATE, site.get()), S_OK);  // UI-active already
  CHECK(site->uiActivations == 1);
  HWND window = nullptr;
  CHECK_HR(control->GetWindow(&window), S_OK);
  CHECK(window && IsWindowVisible(window));
  CHECK_HR(Verb(control.get(), OLEIVERB_HIDE, site.get()), S_OK);
  CHECK(site->uiDeactivations == 1);
  CHECK(!site->active);
  CHECK_HR(control->GetWindow(&window), S_OK);  // hidden, still in place
  CHECK(window && !IsWindowVisible(window));
  CHECK_HR(control->UIDeactivate(), S_OK);  // not UI-active: nothing to tell
  CHECK(site->uiDeactivations == 1);
  CHECK_HR(control->Close(OLECLOSE_NOSAVE), S_OK);
  CHECK(site->deactivations == 1);
  CHECK(ReferencesOf(site.get()) == 1);
}

AX_CASE(InPlaceActivationUsesTheClientSiteWhenTheVerbNamesNone) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<TestSite>();
  CHECK_HR(control->SetClientSite(site.get()), S_OK);
  CHECK_HR(Verb(control.get(), OLEIVERB_PRIMARY, nullptr), S_OK);
  HWND window = nullptr;
  CHECK_HR(control->GetWindow(&window), S_OK);
  // Taking the site away takes the window with it.
  CHECK_HR(control->SetClientSite(nullptr), S_OK);
  CHECK(!IsWindow(window));
  CHECK_HR(control->GetWindow(&window), E_FAIL);
}

AX_CASE(InPlaceActivationFailsForASiteThatCannotHostTheControl) {
  auto control = ax::MakeObject<TestControl>(false);
  auto plain = ax::MakeObject<PlainSite>();
  CHECK_HR(Verb(control.get(), OLEIVERB_INPLACEACTIVATE, plain.get()), E_NOINTERFACE);
  auto refusing = ax::MakeObject<TestSite>();
  refusing->canActivate = S_FALSE;
  CHECK_HR(Verb(control.get(), OLEIVERB_INPLACEACTIVATE, refusing.get()), E_FAIL);
  CHECK(refusing->activations == 0);
  // A site without a window: told of the activation, then of its end.
  auto windowless = ax::MakeObject<TestSite>();
  DestroyWindow(windowless->window);
  windowless->window = nullptr;
  CHECK_HR(Verb(control.get(), OLEIVERB_INPLACEACTIVATE, windowless.get()), E_FAIL);
  CHECK(windowless->activations == 1 && windowless->deactivations == 1);
  CHECK(ReferencesOf(windowless.get()) == 1);
}

AX_CASE(InPlaceWindowGoesWithTheContainersWindow) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<TestSite>();
  CHECK_HR(Verb(control.get(), OLEIVERB_UIACTIVATE, site.get()), S_OK);
  DestroyWindow(site->window);
  site->window = nullptr;
  HWND window = reinterpret_cast<HWND>(0x1);
  CHECK_HR(control->GetWindow(&window), E_FAIL);
  CHECK(window == nullptr);
  CHECK_HR(control->InPlaceDeactivate(), S_OK);
  CHECK(site->deactivations == 1);
}

AX_CASE(InPlaceActiveObjectAnswersTheFramesCalls) {
  auto control = ax::MakeObject<TestControl>(false);
  CHECK_HR(control->TranslateAccelerator(nullptr), S_FALSE);
  CHECK_HR(control->OnFrameWindowActivate(TRUE), S_OK);
  CHECK_HR(control->OnDocWindowActivate(TRUE), S_OK);
  CHECK_HR(control->ResizeBorder(nullptr, nullptr, TRUE), S_OK);
  CHECK_HR(control->EnableModeless(TRUE), S_OK);
  CHECK_HR(control->ContextSensitiveHelp(TRUE), E_NOTIMPL);
  CHECK_HR(control->ReactivateAndUndo(), E_NOTIMPL);
  CHECK_HR(control->GetWindow(nullptr), E_POINTER);
}

}  // namespace ax_check
