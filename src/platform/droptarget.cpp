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

// What a data object offers in a format of its own, asked without taking it.
bool Offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return format && data->QueryGetData(&f) == S_OK;
}

}  // namespace

FileDropTarget::FileDropTarget(Calls calls, HWND window)
    : calls_(std::move(calls)),
      window_(window),
      descriptionFormat_(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"DropDescription"))),
      imageFormat_(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"DragImageBits"))),
      contextFormat_(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"DragContext"))) {}

FileDropTarget::~FileDropTarget() {
  if (data_) data_->Release();
  if (helper_) helper_->Release();
}

// The words go to the drag's image where its source draws one and takes them; else the
// window is told to show them itself.
void FileDropTarget::Tell(DWORD answer) {
  Words words = calls_.held(count_, first_, takes_, copy_, described_);
  // Keys that ask for a link: the image shows no drop and says nothing.
  if (takes_ && answer == DROPEFFECT_NONE) words = Words();
  if (described_ && !Describe(answer, words)) {
    described_ = false;
    calls_.held(count_, first_, takes_, copy_, false);
  }
}

bool FileDropTarget::Describe(DWORD answer, const Words& words) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPDESCRIPTION));
  auto* d = block ? static_cast<DROPDESCRIPTION*>(GlobalLock(block)) : nullptr;
  if (!d) {
    if (block) GlobalFree(block);
    return false;
  }
  d->type = answer == DROPEFFECT_COPY   ? DROPIMAGE_COPY
            : answer == DROPEFFECT_MOVE ? DROPIMAGE_MOVE
            : words.message.empty()     ? DROPIMAGE_INVALID
                                        : DROPIMAGE_NONE;
  // Each field holds at most MAX_PATH - 1 characters; the status bar has the whole path.
  lstrcpynW(d->szMessage, words.message.c_str(), MAX_PATH);
  lstrcpynW(d->szInsert, words.insert.c_str(), MAX_PATH);
  GlobalUnlock(block);
  FORMATETC format{descriptionFormat_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  if (SUCCEEDED(data_->SetData(&format, &medium, TRUE))) return true;
  GlobalFree(block);
  return false;
}

// What the drag's image said goes with the drag from the window.
void FileDropTarget::EndDescription() {
  if (described_) Describe(DROPEFFECT_NONE, Words());
  described_ = false;
  if (data_) data_->Release();
  data_ = nullptr;
}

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

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  EndDescription();
  if (!helperAsked_) {
    helperAsked_ = true;
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDropTargetHelper, reinterpret_cast<void**>(&helper_))))
      helper_ = nullptr;
  }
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
  if (files_) {
    data_ = data;
    data_->AddRef();
    // Only a source that draws an image shows its description.
    described_ = Offers(data, imageFormat_) || Offers(data, contextFormat_);
    Tell(answer);
  }
  *effect = answer;
  POINT point{at.x, at.y};
  if (helper_ && data) helper_->DragEnter(window_, data, &point, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD keys, POINTL at, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // A dialog opened or closed, or a key pressed or let go, while the files are held: the
  // window says what a drop now would do.
  const DWORD answer = Answer(keys, *effect);
  const bool copy = answer == DROPEFFECT_COPY;
  if (files_ && (calls_.canTake() != takes_ || copy != copy_)) {
    takes_ = calls_.canTake();
    copy_ = copy;
    Tell(answer);
  }
  *effect = answer;
  POINT point{at.x, at.y};
  if (helper_) helper_->DragOver(&point, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  EndDescription();
  if (helper_) helper_->DragLeave();
  if (files_) calls_.gone();
  files_ = false;
  first_.clear();
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  const bool held = files_;
  const DWORD answer = Answer(keys, *effect);
  EndDescription();
  POINT point{at.x, at.y};
  if (helper_ && data) {
    DWORD shown = answer;
    helper_->Drop(data, &point, shown);
  }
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
