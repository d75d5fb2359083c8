// ax::Object: QueryInterface from the typed list, one identity, the reference count and
// the end of the object; and the kit's plain objects that stand on it.
#include "ax/class_factory.h"
#include "ax/enumerator.h"
#include "ax/module.h"
#include "ax/nameless_dispatch.h"
#include "ax/object.h"
#include "ax/property_page.h"
#include "check.h"
#include "test_objects.h"

namespace ax_check {
namespace {

// Two entries, the second standing for two IIDs (an interface and the base it extends).
class TwoInterfaces final : public ax::Object<TwoInterfaces, ax::Implements<IPersist, IID_IPersist>,
                                              ax::Implements<IOleWindow, IID_IOleWindow, IID_IOleInPlaceSite>> {
 public:
  explicit TwoInterfaces(bool* destroyed) : destroyed_(destroyed) {}
  ~TwoInterfaces() { *destroyed_ = true; }
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  bool* destroyed_;
};

HRESULT CreateTestControl(REFIID iid, void** object) { return ax::CreateAndQuery<TestControl>(iid, object, true); }

}  // namespace

AX_CASE(ObjectAnswersEachListedIidWithItsEntry) {
  bool destroyed = false;
  auto object = ax::MakeObject<TwoInterfaces>(&destroyed);
  struct Row {
    const IID* iid;
    void* expected;
  } rows[] = {
      {&IID_IPersist, static_cast<IPersist*>(object.get())},
      {&IID_IOleWindow, static_cast<IOleWindow*>(object.get())},
      {&IID_IOleInPlaceSite, static_cast<IOleWindow*>(object.get())},
      {&IID_IUnknown, static_cast<IPersist*>(object.get())},  // the first entry
  };
  for (const Row& row : rows) {
    void* answer = nullptr;
    CHECK_HR(object->QueryInterface(*row.iid, &answer), S_OK);
    CHECK(answer == row.expected);
    if (answer) static_cast<IUnknown*>(answer)->Release();
  }
}

AX_CASE(ObjectGivesOneIdentityThroughEveryInterface) {
  bool destroyed = false;
  auto object = ax::MakeObject<TwoInterfaces>(&destroyed);
  IUnknown* identity = IdentityOf(static_cast<IPersist*>(object.get()));
  CHECK(identity != nullptr);
  CHECK(IdentityOf(static_cast<IOleWindow*>(object.get())) == identity);
}

AX_CASE(ObjectRefusesAnUnlistedIidAndNullsTheOutPointer) {
  bool destroyed = false;
  auto object = ax::MakeObject<TwoInterfaces>(&destroyed);
  for (const IID* iid : {&IID_IDispatch, &IID_IOleObject, &IID_IPersistStreamInit}) {
    void* answer = reinterpret_cast<void*>(0x1);
    CHECK_HR(object->QueryInterface(*iid, &answer), E_NOINTERFACE);
    CHECK(answer == nullptr);
  }
  CHECK(ReferencesOf(static_cast<IPersist*>(object.get())) == 1);  // no refusal kept a reference
}

AX_CASE(ObjectRefusesNullArguments) {
  bool destroyed = false;
  auto object = ax::MakeObject<TwoInterfaces>(&destroyed);
  CHECK_HR(object->QueryInterface(IID_IPersist, nullptr), E_POINTER);
  void* answer = reinterpret_cast<void*>(0x1);
  const IID* none = nullptr;
  CHECK_HR(object->QueryInterface(*none, &answer), E_POINTER);
  CHECK(answer == nullptr);
}

AX_CASE(ObjectCountsItsReferencesAndGoesWithTheLast) {
  bool destroyed = false;
  auto object = ax::MakeObject<TwoInterfaces>(&destroyed);
  TwoInterfaces* raw = object.detach();  // the creator's reference: the count is 1
  CHECK(raw->AddRef() == 2);
  void* answer = nullptr;
  CHECK_HR(raw->QueryInterface(IID_IOleWindow, &answer), S_OK);  // a third
  CHECK(static_cast<IOleWindow*>(answer)->Release() == 2);
  CHECK(raw->Release() == 1);
  CHECK(!destroyed);
  CHECK(raw->Release() == 0);
  CHECK(destroyed);
}

AX_CASE(CreateAndQueryHandsOverOneReference) {
  bool destroyed = false;
  IPersist* persist = nullptr;
  CHECK_HR(ax::CreateAndQuery<TwoInterfaces>(IID_IPersist, reinterpret_cast<void**>(&persist), &destroyed), S_OK);
  CHECK(persist != nullptr);
  if (persist) CHECK(persist->Release() == 0);
  CHECK(destroyed);

  destroyed = false;
  void* none = reinterpret_cast<void*>(0x1);
  CHECK_HR(ax::CreateAndQuery<TwoInterfaces>(IID_IDispatch, &none, &destroyed), E_NOINTERFACE);
  CHECK(none == nullptr);
  CHECK(destroyed);  // refused: the creator's reference was the last
}

AX_CASE(NamelessDispatchHasNoTypeInformationAndNoNames) {
  auto sink = ax::MakeObject<CountingSink>();
  UINT count = 5;
  CHECK_HR(sink->GetTypeInfoCount(&count), S_OK);
  CHECK(count == 0);
  CHECK_HR(sink->GetTypeInfoCount(nullptr), E_POINTER);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
  CHECK_HR(sink->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  CHECK(info == nullptr);
  LPOLESTR name = const_cast<LPOLESTR>(L"Anything");
  DISPID id = 0;
  CHECK_HR(sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
  void* answer = nullptr;
  CHECK_HR(sink->QueryInterface(IID_IDispatch, &answer), S_OK);
  CHECK(answer == static_cast<IDispatch*>(sink.get()));
  if (answer) static_cast<IUnknown*>(answer)->Release();
}

AX_CASE(ClassFactoryAnswersItsInterfacesAndHoldsTheModule) {
  const LONG before = ax::ModuleLockCount();
  IClassFactory* factory = nullptr;
  CHECK_HR(ax::ClassFactory::Create(&CreateTestControl, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  if (!factory) return;
  CHECK(ax::ModuleLockCount() == before + 1);
  CHECK(IdentityOf(factory) == factory);
  void* answer = reinterpret_cast<void*>(0x1);
  CHECK_HR(factory->QueryInterface(IID_IClassFactory2, &answer), E_NOINTERFACE);
  CHECK(answer == nullptr);
  CHECK(factory->Release() == 0);
  CHECK(ax::ModuleLockCount() == before);
}

AX_CASE(ClassFactoryCreatesWithoutAggregationAndCountsServerLocks) {
  const LONG before = ax::ModuleLockCount();
  IClassFactory* factory = nullptr;
  CHECK_HR(ax::ClassFactory::Create(&CreateTestControl, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
  if (!factory) return;
  void* made = reinterpret_cast<void*>(0x1);
  CHECK_HR(factory->CreateInstance(factory, IID_IUnknown, &made), CLASS_E_NOAGGREGATION);
  CHECK(made == nullptr);
  CHECK_HR(factory->CreateInstance(nullptr, IID_IOleObject, &made), S_OK);
  CHECK(made != nullptr);
  CHECK(ax::ModuleLockCount() == before + 2);  // the factory and the control
  if (made) CHECK(static_cast<IUnknown*>(made)->Release() == 0);
  CHECK_HR(factory->LockServer(TRUE), S_OK);
  CHECK(ax::ModuleLockCount() == before + 2);
  CHECK_HR(factory->LockServer(FALSE), S_OK);
  CHECK_HR(factory->LockServer(FALSE), S_OK);  // one unlock too many is ignored
  CHECK(ax::ModuleLockCount() == before + 1);
  factory->Release();
  CHECK(ax::ModuleLockCount() == before);
}

AX_CASE(PropertyPageAnswersItsInterfaceOnly) {
  const LONG before = ax::ModuleLockCount();
  auto page = ax::MakeObject<ax::PropertyPage>(ax::PropertyPageTraits{&kControlPage, 1, 1, {250, 62}});
  CHECK(ax::ModuleLockCount() == before + 1);
  void* answer = nullptr;
  CHECK_HR(page->QueryInterface(IID_IPropertyPage, &answer), S_OK);
  CHECK(answer == static_cast<IPropertyPage*>(page.get()));
  if (answer) static_cast<IUnknown*>(answer)->Release();
  CHECK(IdentityOf(page.get()) == static_cast<IPropertyPage*>(page.get()));
  answer = reinterpret_cast<void*>(0x1);
  CHECK_HR(page->QueryInterface(IID_IPropertyPage2, &answer), E_NOINTERFACE);
  CHECK(answer == nullptr);
  page.reset();
  CHECK(ax::ModuleLockCount() == before);
}

AX_CASE(EnumeratorWalksItsSnapshotAndClonesItsPosition) {
  OLEVERB verbs[] = {{1, nullptr, 0, 0}, {2, nullptr, 0, 0}, {3, nullptr, 0, 0}};
  IEnumOLEVERB* walk = nullptr;
  CHECK_HR(ax::VerbEnumerator::Create({verbs, verbs + 3}, &walk), S_OK);
  if (!walk) return;
  void* answer = nullptr;
  CHECK_HR(walk->QueryInterface(IID_IEnumOLEVERB, &answer), S_OK);
  CHECK(answer == walk);
  if (answer) walk->Release();
  answer = reinterpret_cast<void*>(0x1);
  CHECK_HR(walk->QueryInterface(IID_IEnumConnections, &answer), E_NOINTERFACE);
  CHECK(answer == nullptr);

  OLEVERB out[3]{};
  CHECK_HR(walk->Next(2, out, nullptr), E_POINTER);  // more than one needs a count
  ULONG fetched = 0;
  CHECK_HR(walk->Next(1, out, &fetched), S_OK);
  CHECK(fetched == 1 && out[0].lVerb == 1);
  IEnumOLEVERB* copy = nullptr;
  CHECK_HR(walk->Clone(&copy), S_OK);
  CHECK_HR(walk->Skip(5), S_FALSE);
  CHECK_HR(walk->Next(1, out, &fetched), S_FALSE);
  CHECK(fetched == 0);
  if (copy) {
    CHECK_HR(copy->Next(3, out, &fetched), S_FALSE);  // the clone goes on from the second
    CHECK(fetched == 2 && out[0].lVerb == 2 && out[1].lVerb == 3);
    CHECK(copy->Release() == 0);
  }
  CHECK_HR(walk->Reset(), S_OK);
  CHECK_HR(walk->Next(1, out, &fetched), S_OK);
  CHECK(out[0].lVerb == 1);
  CHECK(walk->Release() == 0);
}

}  // namespace ax_check
