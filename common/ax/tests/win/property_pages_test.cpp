// The property-page part: answered only when the traits name a page, and that page alone.
#include "check.h"
#include "test_objects.h"

namespace ax_check {

AX_CASE(PropertyPagesListTheTraitsPage) {
  auto control = ax::MakeObject<TestControl>(true);
  CAUUID pages{};
  CHECK_HR(control->GetPages(&pages), S_OK);
  CHECK(pages.cElems == 1 && pages.pElems && IsEqualCLSID(pages.pElems[0], kControlPage));
  CoTaskMemFree(pages.pElems);
  CHECK_HR(control->GetPages(nullptr), E_POINTER);
}

AX_CASE(PropertyPagesAreNotOfferedWithoutAPage) {
  auto control = ax::MakeObject<TestControl>(false);
  void* answer = reinterpret_cast<void*>(0x1);
  CHECK_HR(control->QueryInterface(IID_ISpecifyPropertyPages, &answer), E_NOINTERFACE);
  CHECK(answer == nullptr);
  // Asked all the same (through the part), it lists none.
  CAUUID pages{5, reinterpret_cast<GUID*>(0x1)};
  CHECK_HR(control->GetPages(&pages), S_OK);
  CHECK(pages.cElems == 0 && pages.pElems == nullptr);
  CHECK_HR(control->ShowPropertyPages(nullptr), E_NOTIMPL);
}

}  // namespace ax_check
