#include "common/MyCommon.h"

#include <windows.h>

#include <vector>

#include "platform/args.h"
#include "platform/fs/folders.h"
#include "rules/cmdline.h"
#include "rules/pathrules.h"

namespace pl {
namespace {

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> args{ParamStr(0)};
  for (int i = 1, n = ParamCount(); i <= n; ++i) args.push_back(ParamStr(i));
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

bool MakeFolder(const std::wstring& path) {
  ForceDirectories(path);
  return DirectoryExists(path);
}

}  // namespace pl
