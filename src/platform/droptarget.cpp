#include "platform/droptarget.h"

#include <shellapi.h>

#include "platform/shell.h"

namespace pl {

namespace {

// The file list of a data object, read through a callback while its medium is held.
template <typename Read>
bool WithDrop(IDataObject* data, Read read) {
  if (!data) return false;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return false;
  const bool ok = medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
  if (ok) read(static_cast<HDROP>(medium.hGlobal));
  ReleaseStgMedium(&medium);
  return ok;
}

}  // namespace

shell::DropList DroppedList(IDataObject* data) {
  shell::DropList list;
  WithDrop(data, [&](HDROP drop) { list = shell::DropList::Copy(drop); });
  return list;
}

HRESULT FileDropTarget::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

DWORD FileDropTarget::Answer(DWORD keys, DWORD allowed) const {
  if (!files_ || !calls_.canTake()) return DROPEFFECT_NONE;
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  if ((ctrl && shift) || (keys & MK_ALT)) return DROPEFFECT_NONE;
  if (ctrl) return allowed & DROPEFFECT_COPY;
  if (shift || (allowed & DROPEFFECT_MOVE)) return allowed & DROPEFFECT_MOVE;
  return allowed & DROPEFFECT_COPY;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // Only the count and the first name, in one pass that makes no other name: a hundred
  // thousand names are read at the drop.
  shell::HeldNames names;
  WithDrop(data, [&](HDROP drop) { names = shell::DroppedSummary(drop); });
  files_ = !names.first.empty();
  count_ = names.count;
  first_ = std::move(names.first);
  takes_ = calls_.canTake();
  const DWORD answer = Answer(keys, *effect);
  copy_ = answer == DROPEFFECT_COPY;
  if (files_) calls_.held(count_, first_, takes_, copy_);
  *effect = answer;
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD keys, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // A dialog opened or closed, or a key pressed or let go, while the files are held: the
  // window says what a drop now would do.
  const DWORD answer = Answer(keys, *effect);
  const bool copy = answer == DROPEFFECT_COPY;
  if (files_ && (calls_.canTake() != takes_ || copy != copy_)) {
    takes_ = calls_.canTake();
    copy_ = copy;
    calls_.held(count_, first_, takes_, copy_);
  }
  *effect = answer;
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  if (files_) calls_.gone();
  files_ = false;
  first_.clear();
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  const bool held = files_;
  const DWORD answer = Answer(keys, *effect);
  if (held) calls_.gone();
  files_ = false;
  first_.clear();
  if (held && !calls_.canTake()) calls_.refused();
  // The list is copied, not read: a hundred thousand names are read on the worker.
  if (answer != DROPEFFECT_NONE) {
    shell::DropList list = DroppedList(data);
    if (!list.Empty()) calls_.dropped(std::move(list), answer == DROPEFFECT_COPY);
  }
  // The move is the window's, in the background, and may not have begun: a source told
  // that its files were moved could delete what it still holds. Told they were copied, or
  // where it allows no copy that nothing was done, it leaves them alone. (Under Wine, a
  // drop answered with nothing done is sent again the old way.)
  *effect = answer != DROPEFFECT_NONE && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

}  // namespace pl
