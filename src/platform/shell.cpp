#include "platform/shell.h"

#include <climits>
#include <cstring>

#include "platform/system_functions.h"

namespace pl::shell {

std::function<void(DropRead how, size_t names)> DropReadHook;

namespace {

// One name of a list, from its first byte to its zero.
std::wstring WideName(const unsigned char* begin, const unsigned char* end) {
  std::wstring name(static_cast<size_t>(end - begin) / 2, L'\0');
  if (!name.empty()) std::memcpy(&name[0], begin, static_cast<size_t>(end - begin));
  return name;
}

// An ANSI name as the shell reads it: through the system's code page.
std::wstring AnsiName(const unsigned char* begin, const unsigned char* end) {
  const int length = static_cast<int>(end - begin);
  const char* text = reinterpret_cast<const char*>(begin);
  std::wstring name(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0)),
                    L'\0');
  if (!name.empty())
    MultiByteToWideChar(CP_ACP, 0, text, length, &name[0], static_cast<int>(name.size()));
  return name;
}

// The list's memory, locked while it is read; false where it cannot be reached.
template <typename Read>
bool WithList(HDROP drop, Read read) {
  const HGLOBAL memory = reinterpret_cast<HGLOBAL>(drop);
  const void* block = memory ? GlobalLock(memory) : nullptr;
  if (!block) return false;
  const SIZE_T size = GlobalSize(memory);
  const bool known = size != 0 && size != static_cast<SIZE_T>(-1);
  if (known) read(block, static_cast<size_t>(size));
  GlobalUnlock(memory);
  return known;
}

// Asked of the system by index: each call walks the list from its start.
UINT CountByIndex(HDROP drop) {
  const auto query = System().dragQueryFile;
  return query ? query(drop, 0xFFFFFFFF, nullptr, 0) : 0;
}

std::wstring NameByIndex(HDROP drop, UINT index) {
  const auto query = System().dragQueryFile;
  if (!query) return std::wstring();
  if (DropReadHook) DropReadHook(DropRead::ByIndex, 1);
  UINT length = query(drop, index, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  length = query(drop, index, &path[0], length + 1);
  path.resize(wcsnlen(path.c_str(), length));  // a damaged list never gives a name with a zero
  return path;
}

}  // namespace

size_t ReadDropList(const void* block, size_t size, size_t take, std::vector<std::wstring>* names) {
  DROPFILES header{};
  const bool whole = block && size >= sizeof header;
  if (whole) std::memcpy(&header, block, sizeof header);
  const auto* const start = static_cast<const unsigned char*>(block);
  size_t count = 0;
  // The names begin after the header and inside the block, or there are none.
  if (whole && header.pFiles >= sizeof header && header.pFiles < size) {
    const unsigned char* at = start + header.pFiles;
    if (header.fWide) {
      const unsigned char* const end = at + (size - header.pFiles) / 2 * 2;  // whole characters
      while (at < end) {
        const unsigned char* zero = at;
        while (zero < end && (zero[0] | zero[1])) zero += 2;
        if (zero == end || zero == at) break;  // cut off by the block's end, or the list's end
        if (count < take && names) names->push_back(WideName(at, zero));
        ++count;
        at = zero + 2;
      }
    } else {
      const unsigned char* const end = start + size;
      while (at < end) {
        const auto* zero = static_cast<const unsigned char*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
        if (!zero || zero == at || zero - at > INT_MAX) break;
        if (count < take && names) names->push_back(AnsiName(at, zero));
        ++count;
        at = zero + 1;
      }
    }
  }
  if (DropReadHook) DropReadHook(DropRead::Pass, count);
  return count;
}

HeldNames DroppedSummary(HDROP drop) {
  HeldNames held;
  std::vector<std::wstring> first;
  if (!WithList(drop, [&](const void* block, size_t size) {
        held.count = ReadDropList(block, size, 1, &first);
      })) {
    held.count = CountByIndex(drop);
    if (held.count) first.push_back(NameByIndex(drop, 0));
  }
  if (!first.empty()) held.first = std::move(first[0]);
  if (held.first.empty()) held.count = 0;
  return held;
}

namespace {

// Only where the list cannot be reached: by index, an empty name (a list with no names can
// read as one) left out.
std::vector<std::wstring> NamesByIndex(HDROP drop, size_t limit) {
  std::vector<std::wstring> paths;
  const UINT count = CountByIndex(drop);
  for (UINT i = 0; i < count && paths.size() < limit; ++i) {
    std::wstring path = NameByIndex(drop, i);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

std::vector<std::wstring> DroppedPaths(HDROP drop, size_t limit) {
  std::vector<std::wstring> paths;
  if (WithList(drop, [&](const void* block, size_t size) { ReadDropList(block, size, limit, &paths); }))
    return paths;
  return NamesByIndex(drop, limit);
}

DropList DropList::Copy(HDROP drop) {
  DropList list;
  // Not made zero first: every byte is copied over.
  if (WithList(drop, [&list](const void* block, size_t size) {
        list.block_.reset(new unsigned char[size]);
        std::memcpy(list.block_.get(), block, size);
        list.size_ = size;
      }))
    return list;
  list.names_ = NamesByIndex(drop, SIZE_MAX);
  return list;
}

std::vector<std::wstring> DropList::Names() const {
  if (!block_) return names_;
  std::vector<std::wstring> names;
  ReadDropList(block_.get(), size_, SIZE_MAX, &names);
  return names;
}

void FinishDrop(HDROP drop) {
  if (const auto finish = System().dragFinish) finish(drop);
}

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info) {
  const auto browse = System().browseForFolder;
  return browse ? browse(&info) : nullptr;
}

HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list) {
  const auto locate = System().specialFolderLocation;
  return locate ? locate(owner, CSIDL_DESKTOP, list) : E_FAIL;
}

std::wstring PathOfList(PCIDLIST_ABSOLUTE list) {
  // A path of any length: the call that takes a buffer size, else the classic one.
  const auto pathEx = System().pathFromListEx;
  const auto pathClassic = System().pathFromList;
  std::wstring path(32768, L'\0');
  if (!pathEx || !pathEx(list, &path[0], static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
    path.assign(MAX_PATH, L'\0');
    if (!pathClassic || !pathClassic(list, &path[0])) return std::wstring();
  }
  path.resize(wcslen(path.c_str()));
  return path;
}

std::wstring ProgramFor(const wchar_t* extension) {
  const auto query = System().assocQueryString;
  if (!query) return std::wstring();
  constexpr int kExecutable = 2;  // ASSOCSTR_EXECUTABLE
  constexpr DWORD kNoTruncate = 0x20, kVerify = 0x40;  // ASSOCF_NOTRUNCATE, ASSOCF_VERIFY
  // A program whose path does not fit is taken as none: Notepad opens the record instead.
  wchar_t program[MAX_PATH];
  DWORD length = MAX_PATH;
  if (FAILED(query(kNoTruncate | kVerify, kExecutable, extension, L"open", program, &length)))
    return std::wstring();
  return std::wstring(program, wcsnlen(program, MAX_PATH));
}

bool Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
             const wchar_t* dir, int show) {
  const auto execute = System().shellExecute;
  return execute && reinterpret_cast<INT_PTR>(execute(owner, verb, file, params, dir, show)) > 32;
}

bool RecycleBin::Has(const std::wstring& path) {
  wchar_t volume[MAX_PATH + 1];
  const auto query = System().queryRecycleBin;
  if (!query || !GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1) ||
      GetDriveTypeW(volume) != DRIVE_FIXED)
    return false;
  SHQUERYRBINFO info{};
  info.cbSize = sizeof info;
  return SUCCEEDED(query(volume, &info));
}

DWORD RecycleBin::Recycle(const std::wstring& path) {
  const auto operation = System().fileOperation;
  if (!operation) return ERROR_CALL_NOT_IMPLEMENTED;
  // The shell's operation takes no "\\?\" names.
  if (path.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  const std::wstring from = path + L'\0';  // a list of names, ended by two zeros
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // Nothing is asked, but for a copy the Recycle Bin cannot hold (too large for it): the
  // shell then asks before deleting it for good.
  op.fFlags = FOF_ALLOWUNDO | FOF_NO_UI | FOF_WANTNUKEWARNING;
  // The operation may use COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int failed = operation(&op);
  if (SUCCEEDED(com)) CoUninitialize();
  if (failed) return static_cast<DWORD>(failed);
  return op.fAnyOperationsAborted ? static_cast<DWORD>(ERROR_CANCELLED) : 0;
}

namespace {
RecycleBin g_shellBin;
RecycleBin* g_bin = nullptr;
}  // namespace

RecycleBin& Recycler() { return g_bin ? *g_bin : g_shellBin; }
void SetRecycler(RecycleBin* bin) { g_bin = bin; }

}  // namespace pl::shell
