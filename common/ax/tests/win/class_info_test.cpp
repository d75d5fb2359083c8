// The class-information part: the source interface's IID, and nothing for other kinds.
#include "check.h"
#include "test_objects.h"

namespace ax_check {

AX_CASE(ClassInfoNamesTheDefaultSourceInterface) {
  auto control = ax::MakeObject<TestControl>(false);
  GUID guid{};
  CHECK_HR(control->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), S_OK);
  CHECK(IsEqualGUID(guid, kControlEvents));
  guid = kControlClsid;
  CHECK_HR(control->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 1, &guid), E_INVALIDARG);
  CHECK(IsEqualGUID(guid, GUID_NULL));
  CHECK_HR(control->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);
  CHECK_HR(control->GetClassInfo(nullptr), E_POINTER);
}

}  // namespace ax_check
