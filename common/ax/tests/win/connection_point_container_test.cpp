// The connection-point container: its one point for the source interface, events fired
// to the sinks advised there, and events held back while the container freezes them.
#include "check.h"
#include "test_objects.h"

namespace ax_check {
namespace {

win::ComPtr<IConnectionPoint> EventsOf(TestControl* control) {
  win::ComPtr<IConnectionPoint> point;
  control->FindConnectionPoint(kControlEvents, point.put());
  return point;
}

}  // namespace

AX_CASE(ContainerFindsOnlyTheSourceInterfacesPoint) {
  auto control = ax::MakeObject<TestControl>(false);
  auto point = EventsOf(control.get());
  CHECK(point);
  if (!point) return;
  IID iid{};
  CHECK_HR(point->GetConnectionInterface(&iid), S_OK);
  CHECK(IsEqualIID(iid, kControlEvents));
  IConnectionPointContainer* container = nullptr;
  CHECK_HR(point->GetConnectionPointContainer(&container), S_OK);
  CHECK(container && IdentityOf(container) == control->Identity());
  if (container) container->Release();

  IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(0x1);
  CHECK_HR(control->FindConnectionPoint(IID_IPropertyNotifySink, &other), CONNECT_E_NOCONNECTION);
  CHECK(other == nullptr);
  CHECK_HR(control->FindConnectionPoint(kControlEvents, nullptr), E_POINTER);
  const IID* none = nullptr;
  CHECK_HR(control->FindConnectionPoint(*none, &other), E_POINTER);

  IEnumConnectionPoints* points = nullptr;
  CHECK_HR(control->EnumConnectionPoints(&points), S_OK);
  if (points) {
    IConnectionPoint* got[2]{};
    ULONG fetched = 0;
    CHECK_HR(points->Next(2, got, &fetched), S_FALSE);
    CHECK(fetched == 1 && got[0] == point.get());
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
    points->Release();
  }
}

AX_CASE(ConnectionPointSharesTheControlsCount) {
  auto control = ax::MakeObject<TestControl>(false);
  auto point = EventsOf(control.get());
  if (!point) return;
  CHECK(ReferencesOf(control->Identity()) == 2);  // ours and the point's
  point.reset();
  CHECK(ReferencesOf(control->Identity()) == 1);
}

AX_CASE(EventsReachTheAdvisedSinksUnlessFrozen) {
  auto control = ax::MakeObject<TestControl>(false);
  auto point = EventsOf(control.get());
  auto sink = ax::MakeObject<CountingSink>();
  if (!point) return;
  DWORD cookie = 0;
  CHECK_HR(point->Advise(sink.get(), &cookie), S_OK);
  control->FireEvent(3);
  CHECK((sink->received == std::vector<DISPID>{3}));
  CHECK_HR(control->FreezeEvents(TRUE), S_OK);
  CHECK_HR(control->FreezeEvents(TRUE), S_OK);
  control->FireEvent(4);
  CHECK_HR(control->FreezeEvents(FALSE), S_OK);
  control->FireEvent(5);  // one freeze is left
  CHECK_HR(control->FreezeEvents(FALSE), S_OK);
  CHECK_HR(control->FreezeEvents(FALSE), S_OK);  // a thaw too many is ignored
  control->FireEvent(6);
  CHECK_HR(control->FreezeEvents(TRUE), S_OK);
  control->FireEvent(7);  // frozen again: the extra thaw left no credit
  CHECK((sink->received == std::vector<DISPID>{3, 6}));
  CHECK_HR(point->Unadvise(cookie), S_OK);
  CHECK(ReferencesOf(sink.get()) == 1);
}

}  // namespace ax_check
