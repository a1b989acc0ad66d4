#include "common/MyCommon.h"

#include <windows.h>

#include <vector>

#include "common/cmdline.h"
#include "common/pathrules.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pl {
namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> args{ParamStr(0)};
  for (int i = 1, n = ParamCount(); i <= n; ++i) args.push_back(ParamStr(i));
  return args;
}

bool LocaleSameText(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

int FindSwitch(const std::string& letter) { return FindSwitch(letter, Arguments(), LocaleSameText); }

std::string SwitchValue(int number) { return SwitchValue(number, Arguments()); }

std::string TrimTrailingDelims(const std::string& path) {
  return TrimTrailingDelims(path, SystemLeadBytes());
}

std::string AddTrailingDelim(const std::string& path) {
  return AddTrailingDelim(path, SystemLeadBytes());
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) throw EInOutError(3, Ansi("ディレクトリを作成できません"));
  const LeadBytes& lb = SystemLeadBytes();
  std::string dir = ExcludeTrailingDelim(path, lb);
  std::string parent = ExtractFilePath(dir, lb);
  if (dir.size() < 3 || DirectoryExists(dir) || parent == dir) return true;
  return ForceDirectories(parent) && CreateDirectoryA(dir.c_str(), nullptr);
}

bool MakeFolder(const std::string& path) {
  ForceDirectories(path);
  return DirectoryExists(path);
}

}  // namespace pl
