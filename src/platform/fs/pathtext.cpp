#include "platform/fs/pathtext.h"

#include <cwctype>

namespace pl {

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &buf[0], nullptr);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  return buf;
}

bool IsNormalFullPath(const std::wstring& p) {
  size_t start;
  if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\' && iswalpha(p[0]))
    start = 3;
  else if (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'?' && p[2] != L'.')
    start = 2;
  else
    return false;
  // One pass over the path: it is asked for every file of a drop.
  const size_t size = p.size();
  size_t part = start;  // where the name in hand began
  for (size_t i = start; i <= size; ++i) {
    const wchar_t c = i < size ? p[i] : L'\\';
    if (c == L'/') return false;
    if (c != L'\\') continue;
    const size_t n = i - part;
    if (n == 0 && i < size) return false;
    if ((n == 1 && p[part] == L'.') || (n == 2 && p[part] == L'.' && p[part + 1] == L'.'))
      return false;
    part = i + 1;
  }
  return true;
}

void LongPathInto(const std::wstring& path, std::wstring& out) {
  if (path.compare(0, 4, L"\\\\?\\") != 0 && IsNormalFullPath(path)) {
    if (path[0] == L'\\')
      out.assign(L"\\\\?\\UNC\\").append(path, 2, std::wstring::npos);
    else
      out.assign(L"\\\\?\\").append(path);
    return;
  }
  if (path.compare(0, 4, L"\\\\?\\") == 0 || path.size() < MAX_PATH) {
    out = path;
    return;
  }
  const std::wstring full = FullPath(path);
  if (full.compare(0, 4, L"\\\\?\\") == 0)
    out = full;
  else if (full.compare(0, 2, L"\\\\") == 0)
    out.assign(L"\\\\?\\UNC\\").append(full, 2, std::wstring::npos);
  else
    out.assign(L"\\\\?\\").append(full);
}

std::wstring LongPath(const std::wstring& path) {
  std::wstring out;
  LongPathInto(path, out);
  return out;
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace pl
