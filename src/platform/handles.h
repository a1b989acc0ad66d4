// Small owners for Windows handles, GDI objects and COM pointers.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>
#include <utility>

namespace pl {

// Owners that undo in their destructors what was acquired or selected. UniqueHandle holds the
// value and leaves to its Traits what counts as empty and how to close, so one template serves
// handles whose failure values differ. Copying is deleted, since two owners would give back the
// same resource twice; UniqueHandle can be moved, which leaves the source empty. MutexLock builds
// on KernelHandle, while WindowDC and SelectedObject put back the object that was selected before.
template <class H, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Empty())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    // Without this test a move onto itself would close the handle in reset and end up empty.
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, Traits::Empty());
    }
    return *this;
  }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Empty(); }
  void reset(H h = Traits::Empty()) {
    if (h_ != Traits::Empty()) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::Empty();
};

// A search handle is a HANDLE too, but must go to FindClose and not to CloseHandle.
struct FindTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct FileTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
// CreateMutexW and OpenProcess fail with null where CreateFileW fails with INVALID_HANDLE_VALUE;
// with the wrong traits a failed call would pass for an open handle.
struct KernelTraits {
  static HANDLE Empty() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
template <class T>
struct GdiTraits {
  static T Empty() { return nullptr; }
  static void Close(T h) { DeleteObject(h); }
};
struct MenuTraits {
  static HMENU Empty() { return nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};

// Memory of the shell's allocator (item lists and the like).
struct ShellMemTraits {
  static void* Empty() { return nullptr; }
  static void Close(void* p) { CoTaskMemFree(p); }
};

using FindHandle = UniqueHandle<HANDLE, FindTraits>;
using FileHandle = UniqueHandle<HANDLE, FileTraits>;
using KernelHandle = UniqueHandle<HANDLE, KernelTraits>;
using FontHandle = UniqueHandle<HFONT, GdiTraits<HFONT>>;
using BrushHandle = UniqueHandle<HBRUSH, GdiTraits<HBRUSH>>;
using MenuHandle = UniqueHandle<HMENU, MenuTraits>;
using ShellMemory = UniqueHandle<void*, ShellMemTraits>;

// A named mutex, owned from construction (waiting at most ten seconds) to destruction.
class MutexLock {
 public:
  explicit MutexLock(const std::wstring& name) : mutex_(CreateMutexW(nullptr, FALSE, name.c_str())) {
    if (!mutex_) return;
    DWORD r = WaitForSingleObject(mutex_.get(), 10000);
    // An abandoned mutex belongs to the waiting thread just as a free one does, so it has to be
    // released too.
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~MutexLock() {
    // Only the thread that waited may release. This body runs before mutex_ closes the handle.
    if (owned_) ReleaseMutex(mutex_.get());
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  KernelHandle mutex_;
  bool owned_ = false;
};

// A slim reader/writer lock held exclusively from construction to destruction.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};

// A device context of a window, released at scope end, with one object selected.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDC() {
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }
  void Select(HGDIOBJ obj) {
    HGDIOBJ prev = SelectObject(dc_, obj);
    // Only the first selection is remembered: with A and then B selected over the original O, old_
    // stays O, and that is what the destructor restores.
    if (!old_) old_ = prev;
  }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// An object selected into a device context for a scope.
class SelectedObject {
 public:
  // A null object selects nothing, and the null old_ then leaves the destructor nothing to
  // restore.
  SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  ~SelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// BeginPaint and EndPaint.
class PaintScope {
 public:
  // BeginPaint fills ps_, and EndPaint needs the same structure back.
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
  ~PaintScope() { EndPaint(hwnd_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// A COM interface pointer that releases itself.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  // For out parameters: the pointer held is released first, as the callee overwrites it without
  // looking.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace pl
