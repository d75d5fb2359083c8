// The persistence part: the class, whether the control changed, and its properties in a
// stream and in a property bag; the shell's layout of version and extent.
#include <vector>

#include "check.h"
#include "test_objects.h"

namespace ax_check {
namespace {

win::ComPtr<IStream> NewStream() {
  win::ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  return stream;
}

std::vector<BYTE> BytesOf(IStream* stream) {
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), ULONG(bytes.size()), &read);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return bytes;
}

}  // namespace

AX_CASE(PersistenceNamesTheClassAndTracksChanges) {
  auto control = ax::MakeObject<TestControl>(false);
  CLSID clsid{};
  CHECK_HR(control->GetClassID(&clsid), S_OK);
  CHECK(IsEqualCLSID(clsid, kControlClsid));
  CHECK_HR(control->GetClassID(nullptr), E_POINTER);
  CHECK_HR(control->IsDirty(), S_FALSE);
  SIZEL size{100, 100};
  CHECK_HR(control->SetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK_HR(control->IsDirty(), S_OK);
  auto stream = NewStream();
  CHECK_HR(control->Save(stream.get(), FALSE), S_OK);
  CHECK_HR(control->IsDirty(), S_OK);  // saved, but not told to clear
  CHECK_HR(control->Save(stream.get(), TRUE), S_OK);
  CHECK_HR(control->IsDirty(), S_FALSE);
  ULARGE_INTEGER max{};
  CHECK_HR(control->GetSizeMax(&max), S_OK);
  CHECK(max.QuadPart == 64);
}

AX_CASE(PersistenceRoundTripsThePropertiesThroughAStream) {
  auto saved = ax::MakeObject<TestControl>(false);
  saved->value = 0x12345678;
  auto stream = NewStream();
  CHECK_HR(saved->Save(stream.get(), TRUE), S_OK);
  CHECK((BytesOf(stream.get()) == std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
  auto loaded = ax::MakeObject<TestControl>(false);
  SIZEL size{100, 100};
  loaded->SetExtent(DVASPECT_CONTENT, &size);
  CHECK_HR(loaded->Load(stream.get()), S_OK);
  CHECK(loaded->value == 0x12345678);
  CHECK_HR(loaded->IsDirty(), S_FALSE);  // a load leaves the control clean
  // A stream that ends before the value fails the load.
  auto empty = NewStream();
  CHECK_HR(loaded->Load(empty.get()), STG_E_READFAULT);
  CHECK_HR(loaded->Load(static_cast<IStream*>(nullptr)), E_POINTER);
  CHECK_HR(loaded->Save(static_cast<IStream*>(nullptr), TRUE), E_POINTER);
}

AX_CASE(PersistenceRoundTripsThePropertiesThroughABag) {
  auto saved = ax::MakeObject<TestControl>(false);
  saved->value = 42;
  auto bag = ax::MakeObject<TestBag>();
  CHECK_HR(saved->Save(bag.get(), TRUE, TRUE), S_OK);
  CHECK(bag->values.size() == 1 && bag->values[L"Value"] == 42);
  auto loaded = ax::MakeObject<TestControl>(false);
  loaded->value = 1;
  CHECK_HR(loaded->Load(bag.get(), nullptr), S_OK);
  CHECK(loaded->value == 42);
  // A bag without the property loads its default.
  auto empty = ax::MakeObject<TestBag>();
  CHECK_HR(loaded->Load(empty.get(), nullptr), S_OK);
  CHECK(loaded->value == 7);
  CHECK_HR(loaded->Load(static_cast<IPropertyBag*>(nullptr), nullptr), E_POINTER);
}

AX_CASE(PersistenceInitNewStartsFromTheTraits) {
  auto control = ax::MakeObject<TestControl>(false);
  SIZEL size{100, 100};
  control->SetExtent(DVASPECT_CONTENT, &size);
  CHECK_HR(control->InitNew(), S_OK);
  CHECK_HR(control->IsDirty(), S_FALSE);
  CHECK_HR(static_cast<IOleObject*>(control.get())->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK(size.cx == kControlExtent.cx && size.cy == kControlExtent.cy);
}

AX_CASE(ShellPersistsItsVersionAndExtentInThatOrder) {
  auto shell = ax::MakeObject<TestShellControl>();
  SIZEL size{};
  CHECK_HR(static_cast<IOleObject*>(shell.get())->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK(size.cx == 2646 && size.cy == 1323);  // 100 by 50 pixels at 96 to the inch
  DWORD status = 0;
  shell->GetMiscStatus(DVASPECT_CONTENT, &status);
  CHECK(status == 0x20191);
  size = {0x0102, 0x0304};
  shell->SetExtent(DVASPECT_CONTENT, &size);
  auto stream = NewStream();
  CHECK_HR(shell->Save(stream.get(), TRUE), S_OK);
  CHECK((BytesOf(stream.get()) ==
         std::vector<BYTE>{0x00, 0x00, 0x01, 0x00, 0x02, 0x01, 0x00, 0x00, 0x04, 0x03, 0x00, 0x00}));
  auto loaded = ax::MakeObject<TestShellControl>();
  CHECK_HR(loaded->Load(stream.get()), S_OK);
  CHECK_HR(static_cast<IOleObject*>(loaded.get())->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  CHECK(size.cx == 0x0102 && size.cy == 0x0304);
  auto bag = ax::MakeObject<TestBag>();
  CHECK_HR(shell->Save(bag.get(), TRUE, TRUE), S_OK);
  CHECK(bag->values[L"_Version"] == 0x00010000 && bag->values[L"_ExtentX"] == 0x0102 &&
        bag->values[L"_ExtentY"] == 0x0304);
}

}  // namespace ax_check
