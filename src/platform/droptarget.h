// The window as an OLE drop target: it learns of files while they are held over it, so it
// can show where they would go and answer the cursor truthfully, and it takes the same file
// list as the old WM_DROPFILES way, whatever effects the source allows.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace pl {

class FileDropTarget : public IDropTarget {
 public:
  // What the drag image's description says a drop would do: "Move to %1" with the folder's
  // name for %1; empty when nothing is to be said.
  struct Words {
    std::wstring message, insert;
  };
  struct Calls {
    // Whether a drop would be taken now (no dialog or box open, not making a folder).
    std::function<bool()> canTake;
    // Files came over the window: how many, the first, whether a drop would be taken,
    // whether it would copy them, and whether the drag's image shows what it would do
    // (else the window shows it in a tooltip of its own); called again while they are held
    // when any of these changes. The words for the drag image's description.
    std::function<Words(size_t count, const std::wstring& first, bool takes, bool copy,
                        bool described)>
        held;
    // They left without a drop, or were dropped: what the window showed comes back.
    std::function<void()> gone;
    // Their list, copied whole: its names are read where the drop is carried out; `copy`:
    // the files are copied, not moved.
    std::function<void(shell::DropList list, bool copy)> dropped;
    // They were let go while no drop is taken: the window says why nothing happens.
    std::function<void()> refused;
  };
  // `window`: where the drag's image is drawn by the shell's helper, where it has one.
  FileDropTarget(Calls calls, HWND window);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // IUnknown: the window owns the one object; the count only keeps COM's rules.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

  // The effect answered for the keys held and what the source allows, as Windows reads the
  // keys: Ctrl copies, Shift moves, no key moves (a source that allows no move has its
  // files copied); Ctrl+Shift and Alt ask for a link, which is not taken. Never an effect
  // the source does not allow; none when the window takes no drop now or nothing held is a
  // file.
  DWORD Answer(DWORD keys, DWORD allowed) const;

 private:
  Calls calls_;
  LONG refs_ = 1;
  bool files_ = false;  // what is held has files
  // What the window was told of them.
  size_t count_ = 0;
  std::wstring first_;
  bool takes_ = false;
  bool copy_ = false;
  // The drag's image, drawn by the shell's helper, and its description, set on the data
  // object held meanwhile.
  void Tell(DWORD answer);
  bool Describe(DWORD answer, const Words& words);
  void EndDescription();
  HWND window_;
  IDropTargetHelper* helper_ = nullptr;
  bool helperAsked_ = false;
  IDataObject* data_ = nullptr;
  bool described_ = false;  // the data object shows the description
  CLIPFORMAT descriptionFormat_, imageFormat_, contextFormat_;
};

// The list of files a data object holds (CF_HDROP), copied; empty when it holds none.
shell::DropList DroppedList(IDataObject* data);

}  // namespace pl
