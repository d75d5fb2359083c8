#include "persistence_attack.h"

#include <ocidl.h>

#include <string>
#include <vector>

#include "../../host/core/logged_value.h"
#include "ax/object.h"
#include "win/com_ptr.h"
#include "../../host/win/log_writer.h"
#include "hostile_values.h"

namespace hostile {
namespace {

using win::ComPtr;
using host::FormatHresult;
using host::WriteRecord;

// A bag that answers every name with one hostile value, or fails every read.
class HostileBag final : public ax::Object<HostileBag, ax::Implements<IPropertyBag, IID_IPropertyBag>> {
 public:
  HostileBag(const HostileValue* value, HRESULT failure) : value_(value), failure_(failure) {}
  STDMETHODIMP Read(LPCOLESTR, VARIANT* out, IErrorLog*) override {
    if (!out) return E_POINTER;
    if (FAILED(failure_) || failure_ == S_FALSE) return failure_;
    ArgumentSlot slot;
    value_->fill(slot, nullptr);
    if (slot.by_reference) return E_INVALIDARG;  // a bag holds no references
    VariantClear(out);
    *out = slot.arg();  // handed over
    VariantInit(&slot.arg());
    return S_OK;
  }
  STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return S_OK; }

 private:
  friend std::default_delete<HostileBag>;
  ~HostileBag() = default;
  const HostileValue* value_;
  HRESULT failure_;
};

// A stream whose every read fails after `good` bytes.
class FailingStream final
    : public ax::Object<FailingStream, ax::Implements<IStream, IID_IStream, IID_ISequentialStream>> {
 public:
  explicit FailingStream(ULONG good) : good_(good) {}
  STDMETHODIMP Read(void* data, ULONG size, ULONG* read) override {
    ULONG n = size < good_ ? size : good_;
    for (ULONG i = 0; i < n; ++i) static_cast<BYTE*>(data)[i] = 0xFF;
    good_ -= n;
    if (read) *read = n;
    return n == size ? S_OK : STG_E_READFAULT;
  }
  STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_WRITEFAULT; }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

 private:
  friend std::default_delete<FailingStream>;
  ~FailingStream() = default;
  ULONG good_;
};

ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return {};
  ULONG written = 0;
  if (!bytes.empty()) stream->Write(bytes.data(), ULONG(bytes.size()), &written);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

std::vector<BYTE> BytesOf(IStream* stream) {
  STATSTG stat{};
  std::vector<BYTE> bytes;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return bytes;
  bytes.resize(size_t(stat.cbSize.QuadPart));
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), ULONG(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

std::vector<BYTE> Garbage(size_t size, unsigned seed) {
  std::vector<BYTE> bytes(size);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = BYTE(seed >> 16);
  }
  return bytes;
}

ComPtr<IUnknown> Fresh(const CLSID& clsid) {
  ComPtr<IUnknown> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void());
  return object;
}

}  // namespace

PersistenceFigures AttackPersistence(IUnknown* control, const CLSID& clsid) {
  PersistenceFigures figures;
  ComPtr<IUnknown> object(control);
  ComPtr<IPersistPropertyBag> bag_persist;
  if (SUCCEEDED(object.As(IID_IPersistPropertyBag, bag_persist))) {
    for (const HostileValue& value : HostileValues()) {
      WriteRecord({"load", "bag", value.name});
      auto bag = ax::MakeObject<HostileBag>(&value, S_OK);
      ++figures.loads;
      WriteRecord({"loaded", "bag", value.name, FormatHresult(bag_persist->Load(bag.get(), nullptr))});
    }
    for (HRESULT failure : {E_FAIL, E_INVALIDARG, E_OUTOFMEMORY, S_FALSE, HRESULT(0x80070002)}) {
      WriteRecord({"load", "bag", "failing " + FormatHresult(failure)});
      auto bag = ax::MakeObject<HostileBag>(nullptr, failure);
      ++figures.loads;
      WriteRecord({"loaded", "bag", "failing", FormatHresult(bag_persist->Load(bag.get(), nullptr))});
    }
    WriteRecord({"load", "bag", "null"});
    WriteRecord({"loaded", "bag", "null", FormatHresult(bag_persist->Load(nullptr, nullptr))});
  }

  ComPtr<IPersistStreamInit> stream_persist;
  if (FAILED(object.As(IID_IPersistStreamInit, stream_persist))) return figures;
  // What the control saves is the shape of a good stream; cut short, it must fail.
  ComPtr<IStream> saved;
  CreateStreamOnHGlobal(nullptr, TRUE, saved.put());
  const HRESULT save_hr = stream_persist->Save(saved.get(), TRUE);
  const std::vector<BYTE> good = BytesOf(saved.get());
  WriteRecord({"saved", FormatHresult(save_hr), std::to_string(good.size())});
  for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(5)}) {
    if (length >= good.size()) continue;
    auto fresh = Fresh(clsid);
    ComPtr<IPersistStreamInit> p;
    if (FAILED(fresh.As(IID_IPersistStreamInit, p))) continue;
    std::vector<BYTE> cut(good.begin(), good.begin() + long(length));
    WriteRecord({"load", "stream", "truncated " + std::to_string(length)});
    const HRESULT hr = p->Load(StreamOf(cut).get());
    ++figures.loads;
    WriteRecord({"loaded", "stream", "truncated " + std::to_string(length), FormatHresult(hr)});
    if (SUCCEEDED(hr)) {
      ++figures.wrong;
      WriteRecord({"wrong", "stream", "truncated " + std::to_string(length)});
    }
  }
  struct Case {
    std::string name;
    ComPtr<IStream> stream;
  };
  std::vector<Case> cases;
  cases.push_back({"garbage64", StreamOf(Garbage(64, 1))});
  cases.push_back({"garbage1m", StreamOf(Garbage(1 << 20, 2))});
  cases.push_back({"allff", StreamOf(std::vector<BYTE>(4096, 0xFF))});
  cases.push_back({"failing0", ComPtr<IStream>(ax::MakeObject<FailingStream>(0).get())});
  cases.push_back({"failing3", ComPtr<IStream>(ax::MakeObject<FailingStream>(3).get())});
  for (auto& c : cases) {
    auto fresh = Fresh(clsid);
    ComPtr<IPersistStreamInit> p;
    if (FAILED(fresh.As(IID_IPersistStreamInit, p))) continue;
    WriteRecord({"load", "stream", c.name});
    ++figures.loads;
    WriteRecord({"loaded", "stream", c.name, FormatHresult(p->Load(c.stream.get()))});
  }
  WriteRecord({"load", "stream", "null"});
  WriteRecord({"loaded", "stream", "null", FormatHresult(stream_persist->Load(nullptr))});
  // Round trip: what was saved loads into a new object, which saves the same bytes.
  auto copy = Fresh(clsid);
  ComPtr<IPersistStreamInit> p;
  if (SUCCEEDED(copy.As(IID_IPersistStreamInit, p))) {
    const HRESULT load_hr = p->Load(StreamOf(good).get());
    ComPtr<IStream> again;
    CreateStreamOnHGlobal(nullptr, TRUE, again.put());
    p->Save(again.get(), TRUE);
    const bool same = BytesOf(again.get()) == good;
    WriteRecord({"roundtrip", FormatHresult(load_hr), same ? "same" : "different"});
    if (FAILED(load_hr) || !same) ++figures.wrong;
  }
  return figures;
}

}  // namespace hostile
