// Recent destinations: the last folders chosen as the destination, newest first, kept in
// the settings file's section [Recent] under the keys 1 to 9.
#include "mainform/PLmain.h"

#include <algorithm>

#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "platform/uitext.h"

namespace pl {

void (*RemoteLookHook)(const std::wstring&, bool);

// The remote folders the last look found gone, and those waiting for a look. The form and
// a running look each hold a reference.
struct RemoteLooks {
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<std::wstring> gone, waiting;
  bool looking = false;
  LONG references = 1;
  void (*hook)(const std::wstring&, bool) = nullptr;
};

void ReleaseLooks(RemoteLooks* looks) {
  if (looks && InterlockedDecrement(&looks->references) == 0) delete looks;
}

namespace {

// A look at a folder on a share that is offline can wait many seconds.
bool OnRemoteDrive(const std::wstring& folder) {
  if (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\') return true;
  const wchar_t root[] = {folder.empty() ? L'\0' : folder[0], L':', L'\\', L'\0'};
  return folder.size() >= 3 && folder[1] == L':' && GetDriveTypeW(root) == DRIVE_REMOTE;
}

// Where a folder stands in the list; the list's end when it is not there.
size_t Find(const std::vector<std::wstring>& list, const std::wstring& folder) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), folder) - list.begin());
}

DWORD WINAPI LookThread(void* param) noexcept {
  RemoteLooks& looks = *static_cast<RemoteLooks*>(param);
  for (;;) {
    std::wstring folder;
    {
      ExclusiveLock lock(looks.lock);
      if (looks.waiting.empty()) {
        looks.looking = false;
        break;
      }
      folder.swap(looks.waiting.back());
      looks.waiting.pop_back();
    }
    if (looks.hook) looks.hook(folder, false);
    const bool there = DirectoryExists(folder);
    {
      ExclusiveLock lock(looks.lock);
      const size_t i = Find(looks.gone, folder);
      if (there && i < looks.gone.size()) {
        looks.gone[i].swap(looks.gone.back());
        looks.gone.pop_back();
      }
      if (!there && i == looks.gone.size()) looks.gone.push_back(folder);
    }
    if (looks.hook) looks.hook(folder, true);
  }
  ReleaseLooks(&looks);
  return 0;
}

const char kRecentSection[] = "Recent";

// A value the read buffer may have cut could name another folder.
constexpr size_t kLongestValue = 2046;

// What the file holds at this moment, read as outside input. A value the list keeps is a
// full path with one final backslash that the file's code page spells exactly (a relative
// one would name another folder from another current folder); any other, or one that names
// a folder already listed, is passed over. With `first`, that folder leads the list where it
// may be kept.
std::vector<std::wstring> ReadRecent(const std::wstring* first = nullptr) {
  SettingsScope scope;
  std::vector<std::wstring> folders;
  for (int i = first ? -1 : 0; i < TForm1::kRecentCount; ++i) {
    std::string value;
    if (i >= 0) {
      const std::optional<std::string> stored =
          scope.ini().Find(kRecentSection, std::string(1, static_cast<char>('1' + i)));
      if (!stored) continue;
      value = *stored;
    } else if (!ToAnsiExact(*first, value)) {
      continue;
    }
    const std::wstring folder = i >= 0 ? ToWide(value) : *first;
    std::string back;
    if (!IsNormalFullPath(folder) || folder.back() != L'\\' ||
        (folder.size() > 1 && folder[folder.size() - 2] == L'\\') || !ToAnsiExact(folder, back) ||
        back != value || value.size() > kLongestValue)
      continue;
    bool listed = false;
    for (const std::wstring& f : folders) listed = listed || SameFileName(f, folder);
    if (!listed) folders.push_back(folder);
  }
  if (folders.size() > static_cast<size_t>(TForm1::kRecentCount))
    folders.resize(TForm1::kRecentCount);
  return folders;
}

// "&1 C:\R&&D\": an "&" of the path is shown as itself.
std::wstring RecentCaption(int index, const std::wstring& folder) {
  std::wstring caption = L"&" + std::wstring(1, static_cast<wchar_t>(L'1' + index)) + L" ";
  for (wchar_t c : folder) {
    if (c == L'&') caption += L'&';
    caption += c;
  }
  return caption;
}

}  // namespace

// Only keys that change are written. A list the file cannot take is not kept; that costs
// the list alone, and the settings' own save says when the file cannot be written.
void TForm1::RememberDestination(const std::wstring& folder) {
  SettingsScope scope;
  const std::vector<std::wstring> folders = ReadRecent(&folder);
  if (folders.empty() || folders[0] != folder) return;
  for (int i = 0; i < kRecentCount; ++i) {
    const std::string key(1, static_cast<char>('1' + i));
    // What ReadRecent gives, the code page spells.
    std::string ansi;
    const bool listed = static_cast<size_t>(i) < folders.size() && ToAnsiExact(folders[i], ansi);
    const std::optional<std::string> has = scope.ini().Find(kRecentSection, key);
    if (listed ? has != ansi : has.has_value()) {
      if (!scope.ini().WriteQuietly(kRecentSection, key, listed ? &ansi : nullptr)) break;
    }
  }
  LookAtRemote(folders);
}

void TForm1::UpdateRecentItems() {
  const std::vector<std::wstring> folders = ReadRecent();
  for (int i = 0; i < kRecentCount; ++i) {
    TMenuItem& item = *popDn[i];
    item.Visible = static_cast<size_t>(i) < folders.size();
    if (!item.Visible) continue;
    item.Caption = RecentCaption(i, folders[i]);
    item.Grayed = !RecentFolderThere(folders[i]);
  }
  LookAtRemote(folders);
}

bool TForm1::RecentFolderThere(const std::wstring& folder) {
  if (!OnRemoteDrive(folder)) return DirectoryExists(folder);
  if (!remoteLooks_) return true;
  ExclusiveLock lock(remoteLooks_->lock);
  return Find(remoteLooks_->gone, folder) == remoteLooks_->gone.size();
}

void TForm1::LookAtRemote(const std::vector<std::wstring>& folders) {
  if (!remoteLooks_) remoteLooks_.reset(new RemoteLooks);
  RemoteLooks& looks = *remoteLooks_;
  ExclusiveLock lock(looks.lock);
  if (!looks.looking) looks.hook = RemoteLookHook;
  for (const std::wstring& folder : folders) {
    if (OnRemoteDrive(folder) && Find(looks.waiting, folder) == looks.waiting.size())
      looks.waiting.push_back(folder);
  }
  if (looks.looking || looks.waiting.empty()) return;
  InterlockedIncrement(&looks.references);
  HANDLE thread = CreateThread(nullptr, 0, &LookThread, &looks, 0, nullptr);
  if (!thread) {
    // Without a thread the folders are not looked at: the menu shows them as there.
    InterlockedDecrement(&looks.references);
    looks.waiting.clear();
    return;
  }
  looks.looking = true;
  CloseHandle(thread);
}

// As if the folder were chosen with the folder chooser. The list is read again: the key
// may come long after the menu was shown, and another window may have changed it. A remote
// folder is taken on the last look's word, as the menu shows it.
void TForm1::ChooseRecent(int index) {
  const std::vector<std::wstring> folders = ReadRecent();
  if (static_cast<size_t>(index) >= folders.size() || !RecentFolderThere(folders[index])) return;
  const std::wstring folder = folders[index];
  Label1.SetCaption(folder);
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
  RememberDestination(folder);
}

}  // namespace pl
