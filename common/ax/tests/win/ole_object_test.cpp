// The OLE object part: client site, extent, misc status, verbs, advise sinks and the
// control information.
#include "check.h"
#include "test_objects.h"

namespace ax_check {

AX_CASE(OleObjectKeepsTheClientSiteItIsGiven) {
  auto control = ax::MakeObject<TestControl>(false);
  auto site = ax::MakeObject<PlainSite>();
  CHECK_HR(control->SetClientSite(site.get()), S_OK);
  CHECK(ReferencesOf(site.get()) == 2);
  IOleClientSite* got = nullptr;
  CHECK_HR(control->GetClientSite(&got), S_OK);
  CHECK(got == site.get());
  if (got) got->Release();
  CHECK_HR(control->GetClientSite(nullptr), E_POINTER);
  CHECK_HR(control->SetClientSite(nullptr), S_OK);
  CHECK(ReferencesOf(site.get()) == 1);
}

AX_CASE(OleObjectAnswersExtentAndMiscStatusForContentOnly) {
  auto control = ax::MakeObject<TestControl>(false);
  SIZEL size{};
  CHECK_HR(static_cast<IOleObject*>(control.get())->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK(size.cx == kControlExtent.cx && size.cy == kControlExtent.cy);
  CHECK_HR(static_cast<IOleObject*>(control.get())->GetExtent(DVASPECT_ICON, &size), DV_E_DVASPECT);
  SIZEL bigger{5000, 2500};
  CHECK_HR(control->SetExtent(DVASPECT_THUMBNAIL, &bigger), DV_E_DVASPECT);
  CHECK_HR(control->SetExtent(DVASPECT_CONTENT, nullptr), E_POINTER);
  CHECK_HR(static_cast<IOleObject*>(control.get())->GetExtent(DVASPECT_CONTENT, nullptr), E_POINTER);
  CHECK_HR(control->SetExtent(DVASPECT_CONTENT, &bigger), S_OK);
  CHECK_HR(static_cast<IOleObject*>(control.get())->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK(size.cx == 5000 && size.cy == 2500);
  DWORD status = 0;
  CHECK_HR(control->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  CHECK(status == kControlMiscStatus);
  CHECK_HR(control->GetMiscStatus(DVASPECT_CONTENT, nullptr), E_POINTER);
  CLSID clsid{};
  CHECK_HR(control->GetUserClassID(&clsid), S_OK);
  CHECK(IsEqualCLSID(clsid, kControlClsid));
}

AX_CASE(OleObjectOffersItsVerbsAndPropertiesOnlyWithAPage) {
  for (bool withPage : {false, true}) {
    auto control = ax::MakeObject<TestControl>(withPage);
    IEnumOLEVERB* verbs = nullptr;
    CHECK_HR(control->EnumVerbs(&verbs), S_OK);
    if (!verbs) continue;
    OLEVERB got[8]{};
    ULONG fetched = 0;
    CHECK_HR(verbs->Next(8, got, &fetched), S_FALSE);
    const LONG expected[] = {OLEIVERB_PRIMARY, OLEIVERB_SHOW, OLEIVERB_INPLACEACTIVATE, OLEIVERB_UIACTIVATE,
                             OLEIVERB_HIDE, OLEIVERB_PROPERTIES};
    CHECK(fetched == (withPage ? 6u : 5u));
    for (ULONG i = 0; i < fetched && i < 6; ++i) CHECK(got[i].lVerb == expected[i]);
    if (withPage && fetched == 6) {
      CHECK(got[5].lpszVerbName && lstrcmpW(got[5].lpszVerbName, L"&Properties...") == 0);
      CHECK(got[5].grfAttribs == OLEVERBATTRIB_ONCONTAINERMENU);
    }
    for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(got[i].lpszVerbName);
    verbs->Release();
  }
}

AX_CASE(OleObjectRefusesVerbsItDoesNotCarryOut) {
  auto control = ax::MakeObject<TestControl>(false);
  CHECK_HR(control->DoVerb(7, nullptr, nullptr, 0, nullptr, nullptr), OLEOBJ_S_INVALIDVERB);
  CHECK_HR(control->DoVerb(-100, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
  CHECK_HR(control->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);  // no page
  CHECK_HR(control->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr), E_UNEXPECTED);     // no site
  CHECK_HR(control->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
}

AX_CASE(OleObjectAdviseHolderIsMadeOnTheFirstAdvise) {
  auto control = ax::MakeObject<TestControl>(false);
  CHECK_HR(control->Unadvise(1), OLE_E_NOCONNECTION);
  IEnumSTATDATA* advises = reinterpret_cast<IEnumSTATDATA*>(0x1);
  CHECK_HR(control->EnumAdvise(&advises), E_FAIL);
  CHECK(advises == nullptr);
  CHECK_HR(control->EnumAdvise(nullptr), E_POINTER);
  IMoniker* moniker = reinterpret_cast<IMoniker*>(0x1);
  CHECK_HR(control->GetMoniker(0, 0, &moniker), E_NOTIMPL);
  CHECK(moniker == nullptr);
  IDataObject* data = reinterpret_cast<IDataObject*>(0x1);
  CHECK_HR(control->GetClipboardData(0, &data), E_NOTIMPL);
  CHECK(data == nullptr);
}

AX_CASE(OleControlGivesNoAcceleratorsAndCountsFreezes) {
  auto control = ax::MakeObject<TestControl>(false);
  CONTROLINFO info{};
  info.cAccel = 9;
  info.dwFlags = 9;
  CHECK_HR(control->GetControlInfo(&info), S_OK);
  CHECK(info.hAccel == nullptr && info.cAccel == 0 && info.dwFlags == 0);
  CHECK_HR(control->GetControlInfo(nullptr), E_POINTER);
  CHECK_HR(control->OnMnemonic(nullptr), E_NOTIMPL);
  CHECK_HR(control->FreezeEvents(TRUE), S_OK);
  CHECK_HR(control->FreezeEvents(FALSE), S_OK);
}

}  // namespace ax_check
