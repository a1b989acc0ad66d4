#include "common/MyCommon.h"

#include <windows.h>

#include <vector>

#include "platform/args.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "rules/cmdline.h"
#include "rules/pathrules.h"

namespace pl {
namespace {

// The arguments before /D; asked where /D stands (0: nowhere), every argument.
std::vector<std::wstring> Arguments(size_t* drop = nullptr) {
  std::vector<std::wstring> args{ParamStr(0)};
  size_t at = 0;
  for (int i = 1, n = ParamCount(); i <= n; ++i) {
    std::wstring word = ParamStr(i);
    if (!at && word.size() == 2 && (word[0] == L'/' || word[0] == L'-' || word[0] == L'+') &&
        (word[1] == L'D' || word[1] == L'd'))
      at = args.size();
    if (at && !drop) break;
    args.push_back(std::move(word));
  }
  if (drop) *drop = at;
  return args;
}

bool LocaleSameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

int FindSwitch(const std::wstring& letter) {
  return FindSwitch(letter, Arguments(), LocaleSameText);
}

std::wstring SwitchValue(int number) { return SwitchValue(number, Arguments()); }

bool StartFolders(std::wstring& source, std::wstring& destination, std::wstring* missingSource,
                  std::wstring* missingDestination) {
  std::wstring* const folders[] = {&source, &destination};
  std::wstring* const missing[] = {missingSource, missingDestination};
  for (int i = 0; i < 2; ++i) {
    const int n = FindSwitch(i ? L"T" : L"F");
    const std::wstring value = n ? SwitchValue(n) : std::wstring();
    *folders[i] = n && DirectoryExists(value) ? AddTrailingDelim(value) : std::wstring();
    if (n && folders[i]->empty() && missing[i]) *missing[i] = value;
  }
  const std::wstring program = ParamStr(0);
  const bool chosen = !destination.empty();
  if (source.empty()) source = AddTrailingDelim(ExtractFileDrive(program));
  if (!chosen) destination = AddTrailingDelim(ExtractFileDir(program));
  return chosen;
}

std::vector<std::wstring> DropNames() {
  size_t at = 0;
  const std::vector<std::wstring> args = Arguments(&at);
  std::vector<std::wstring> names;
  for (size_t i = at + 1; at && i < args.size(); ++i)
    names.push_back(args[i].find(L'/') == std::wstring::npos ? FullPath(args[i]) : args[i]);
  return names;
}

bool MakeFolder(const std::wstring& path) {
  ForceDirectories(path);
  return DirectoryExists(path);
}

}  // namespace pl
