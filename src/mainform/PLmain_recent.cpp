// Recent destinations: the last folders chosen as the destination, newest first, kept in
// the settings file's section [Recent] under the keys 1 to 9.
#include "mainform/PLmain.h"

#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/text.h"
#include "platform/uitext.h"

namespace pl {

namespace {

const char kRecentSection[] = "Recent";

std::string RecentKey(int index) { return std::string(1, static_cast<char>('1' + index)); }

// A value the read buffer may have cut could name another folder.
constexpr size_t kLongestValue = 2046;

// A folder the list may hold: a full path with one final backslash that the file's code
// page spells exactly. A relative one would name another folder from another current folder.
bool Keepable(const std::wstring& folder, std::string& ansi) {
  return IsNormalFullPath(folder) && folder.back() == L'\\' &&
         (folder.size() < 2 || folder[folder.size() - 2] != L'\\') &&
         ToAnsiExact(folder, ansi) && ansi.size() <= kLongestValue;
}

// What the file holds, read as outside input: a value that is not such a folder, or that
// names one already listed, is passed over.
std::vector<std::wstring> ReadRecent(const TIniFile& ini) {
  std::vector<std::wstring> folders;
  for (int i = 0; i < TForm1::kRecentCount; ++i) {
    const std::optional<std::string> value = ini.Find(kRecentSection, RecentKey(i));
    if (!value) continue;
    const std::wstring folder = ToWide(*value);
    std::string back;
    if (!Keepable(folder, back) || back != *value) continue;
    bool listed = false;
    for (const std::wstring& f : folders) listed = listed || SameFileName(f, folder);
    if (!listed) folders.push_back(folder);
  }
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
  std::string ansi;
  if (!Keepable(folder, ansi)) return;
  SettingsScope scope;
  TIniFile& ini = scope.ini();
  std::vector<std::wstring> folders = ReadRecent(ini);
  std::vector<std::string> values{ansi};
  for (const std::wstring& f : folders) {
    std::string text;
    if (!SameFileName(f, folder) && values.size() < static_cast<size_t>(kRecentCount) && ToAnsiExact(f, text))
      values.push_back(text);
  }
  for (int i = 0; i < kRecentCount; ++i) {
    const std::string key = RecentKey(i);
    const std::string* want = static_cast<size_t>(i) < values.size() ? &values[i] : nullptr;
    const std::optional<std::string> has = ini.Find(kRecentSection, key);
    if (want ? has != *want : has.has_value()) {
      if (!ini.WriteQuietly(kRecentSection, key, want)) return;
    }
  }
}

void TForm1::UpdateRecentItems() {
  std::vector<std::wstring> folders;
  {
    SettingsScope scope;
    folders = ReadRecent(scope.ini());
  }
  for (int i = 0; i < kRecentCount; ++i) {
    TMenuItem& item = *popDn[i];
    item.Visible = static_cast<size_t>(i) < folders.size();
    if (!item.Visible) continue;
    item.Caption = RecentCaption(i, folders[i]);
    item.Grayed = !DirectoryExists(folders[i]);
  }
}

// As if the folder were chosen with the folder chooser. The list is read again: the key
// may come long after the menu was shown, and another window may have changed it.
void TForm1::ChooseRecent(int index) {
  std::vector<std::wstring> folders;
  {
    SettingsScope scope;
    folders = ReadRecent(scope.ini());
  }
  if (static_cast<size_t>(index) >= folders.size() || !DirectoryExists(folders[index])) return;
  const std::wstring folder = folders[index];
  Label1.SetCaption(folder);
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
  RememberDestination(folder);
}

}  // namespace pl
