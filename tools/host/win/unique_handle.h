#pragma once
// Owning wrappers for the kernel and GDI handles the host opens.
#include <windows.h>

#include <utility>

namespace host {

template <class H, BOOL(WINAPI* Close)(H), H Invalid>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, Invalid)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, Invalid));
    return *this;
  }
  ~UniqueHandle() { reset(); }

  void reset(H h = Invalid) {
    if (h_ != Invalid && h_ != nullptr) Close(h_);
    h_ = h;
  }
  H get() const { return h_; }
  H* put() {
    reset();
    return &h_;
  }
  bool valid() const { return h_ != Invalid && h_ != nullptr; }

 private:
  H h_ = Invalid;
};

inline BOOL WINAPI CloseKernelHandle(HANDLE h) { return CloseHandle(h); }
inline BOOL WINAPI DeleteGdiObject(HGDIOBJ h) { return DeleteObject(h); }
inline BOOL WINAPI DeleteMemoryDc(HDC h) { return DeleteDC(h); }

// Kernel objects (processes, threads, pipes, events): null means "none".
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle, nullptr>;
using GdiObject = UniqueHandle<HGDIOBJ, DeleteGdiObject, nullptr>;
using MemoryDc = UniqueHandle<HDC, DeleteMemoryDc, nullptr>;

// Files use INVALID_HANDLE_VALUE for "none"; it is not a constant expression, so they
// get their own small owner.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE h) : h_(h) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace host
