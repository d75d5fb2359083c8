// A control assembled from the kit's parts: the interfaces it answers and refuses, one
// identity through all of them, its count and its hold on the module.
#include "ax/module.h"
#include "check.h"
#include "test_objects.h"

namespace ax_check {

AX_CASE(ControlAnswersEveryInterfaceOfItsPartsWithOneIdentity) {
  auto control = ax::MakeObject<TestControl>(true);
  IUnknown* identity = control->Identity();
  CHECK(identity == static_cast<IOleObject*>(control.get()));
  std::vector<const IID*> iids = ControlInterfaces();
  iids.push_back(&IID_ISpecifyPropertyPages);
  for (const IID* iid : iids) {
    IUnknown* answer = nullptr;
    CHECK_HR(control->QueryInterface(*iid, reinterpret_cast<void**>(&answer)), S_OK);
    if (!answer) continue;
    CHECK(IdentityOf(answer) == identity);
    // The same interface again gives the same pointer.
    IUnknown* again = nullptr;
    CHECK_HR(answer->QueryInterface(*iid, reinterpret_cast<void**>(&again)), S_OK);
    CHECK(again == answer);
    if (again) again->Release();
    answer->Release();
  }
  CHECK(ReferencesOf(identity) == 1);
}

AX_CASE(ControlAnswersWindowAndBaseInterfacesWithTheirFamily) {
  auto control = ax::MakeObject<TestControl>(true);
  struct Row {
    const IID* iid;
    void* expected;
  } rows[] = {
      {&IID_IOleWindow, static_cast<IOleInPlaceObject*>(control.get())},
      {&IID_IViewObject, static_cast<IViewObject2*>(control.get())},
      {&IID_IProvideClassInfo, static_cast<IProvideClassInfo2*>(control.get())},
      {&IID_IPersist, static_cast<IPersistStreamInit*>(control.get())},
  };
  for (const Row& row : rows) {
    void* answer = nullptr;
    CHECK_HR(control->QueryInterface(*row.iid, &answer), S_OK);
    CHECK(answer == row.expected);
    if (answer) static_cast<IUnknown*>(answer)->Release();
  }
}

AX_CASE(ControlRefusesWhatNoPartImplements) {
  auto control = ax::MakeObject<TestControl>(false);
  for (const IID* iid : {&IID_ISpecifyPropertyPages, &IID_IDispatch, &IID_IObjectWithSite, &IID_IDataObject,
                         &IID_IPersistStorage, &IID_IQuickActivate, &IID_IRunnableObject}) {
    void* answer = reinterpret_cast<void*>(0x1);
    CHECK_HR(control->QueryInterface(*iid, &answer), E_NOINTERFACE);
    CHECK(answer == nullptr);
  }
  CHECK(ReferencesOf(control->Identity()) == 1);
}

AX_CASE(ControlHoldsTheModuleAndGoesWithItsLastReference) {
  const LONG before = ax::ModuleLockCount();
  bool destroyed = false;
  IOleObject* control = ax::MakeObject<TestControl>(false, &destroyed).detach();
  CHECK(ax::ModuleLockCount() == before + 1);
  IViewObject2* view = nullptr;
  CHECK_HR(control->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view)), S_OK);
  CHECK(control->Release() == 1);  // the view's reference holds it
  CHECK(!destroyed);
  if (view) CHECK(view->Release() == 0);
  CHECK(destroyed);
  CHECK(ax::ModuleLockCount() == before);
}

}  // namespace ax_check
