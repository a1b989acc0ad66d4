// Moving files: the tree mover and the handling of dropped items.
#include <algorithm>

#include "common/MyCommon.h"
#include "common/pathrules.h"
#include "mainform/PLmain.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pl {

int32_t MovedCount = 0;
int32_t SkippedCount = 0;
std::string LastTargetDir;
std::string DropRoot;
std::string DropName;

namespace {

bool IsFolder(const std::string& path) { return DirectoryExists(path); }

std::string FullPath(const std::string& path) {
  char buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  if (n == 0 || n >= sizeof buf) return path;
  return std::string(buf, n);
}

// Releases the drop handle on every way out.
struct DropHandleGuard {
  HDROP drop;
  ~DropHandleGuard() { DragFinish(drop); }
};

}  // namespace

// A walk must never enter the destination folder: files already moved there would be met
// again and moved deeper on every visit.
bool TForm1::IsDestination(const std::string& folder) const {
  return AnsiLower(AddTrailingDelim(FullPath(folder))) ==
         AnsiLower(AddTrailingDelim(FullPath(Label1.Caption())));
}

bool TForm1::MoveOneFile(const std::string& root, const std::string& relative) {
  const std::string target = Label1.Caption() + relative;
  LastTargetDir = ExtractFilePath(target, SystemLeadBytes());
  // Files of one folder share their target folder: it is made (or found) once for them.
  if (LastTargetDir != ensuredDir_) {
    ForceDirectories(LastTargetDir);
    ensuredDir_ = LastTargetDir;
  }
  if (FileExists(target)) {
    ++SkippedCount;
    return false;
  }
  const std::string from = root + relative;
  BOOL moved = MoveFileA(from.c_str(), target.c_str());
  if (!moved && GetLastError() == ERROR_PATH_NOT_FOUND) {
    // The target folder went away since it was made: make it again for this file.
    ForceDirectories(LastTargetDir);
    moved = MoveFileA(from.c_str(), target.c_str());
  }
  // The move never replaces a file; one that appeared at the target meanwhile is a skip.
  if (!moved) {
    DWORD error = GetLastError();
    if (FileExists(target)) {
      ++SkippedCount;
      return false;
    }
    throw EInOutError(static_cast<int>(error));
  }
  ++MovedCount;
  return true;
}

void TForm1::MoveTree(const std::string& root, const std::string& folder) {
  WIN32_FIND_DATAA entry;
  {
    DirListing subFolders(folder + "*");
    while (subFolders.Next(entry)) {
      if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || entry.cFileName[0] == '.')
        continue;
      std::string sub = AddTrailingDelim(folder + entry.cFileName);
      if (IsDestination(sub)) continue;
      MoveTree(root, sub);
    }
  }
  DirListing files(folder + "*");
  while (files.Next(entry)) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || entry.cFileName[0] == '.')
      continue;
    std::string relative = (folder + entry.cFileName).substr(root.size());
    if (!MoveOneFile(root, relative)) FormColorNotice();
  }
}

void TForm1::FormColorNotice() { SetColor(Label1.Color() ^ 0x00FFFFFF); }

void TForm1::WMDropFiles(HDROP drop) {
  DropHandleGuard guard{drop};
  ensuredDir_.clear();
  MovedCount = 0;
  SkippedCount = 0;
  SetColor(Label1.Color());
  const LeadBytes& lb = SystemLeadBytes();
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Read each path whole: a path cut short could name another file.
    UINT length = DragQueryFileA(drop, i, nullptr, 0);
    DropName.assign(length + 1, '\0');
    length = DragQueryFileA(drop, i, &DropName[0], length + 1);
    DropName.resize(length);
    const std::string path = DropName;

    const std::string source = Caption();
    const std::string prefix = AddTrailingDelim(path.substr(0, source.size()));
    std::string root;
    if (AnsiLower(source) == AnsiLower(prefix)) {
      root = source;
    } else {
      DropRoot = AddTrailingDelim(ExtractFileDrive(path, lb));
      root = DropRoot;
    }

    if (IsFolder(path)) {
      const std::string folder = AddTrailingDelim(path);
      MoveTree(root, folder);
      LastTargetDir = Label1.Caption() + folder.substr(std::min(root.size(), folder.size()));
    } else {
      const std::string relative = path.substr(std::min(root.size(), path.size()));
      if (!MoveOneFile(root, relative)) FormColorNotice();
    }

    StatusBar1.SetPanelText("move:" + std::to_string(MovedCount) +
                            " / no move:" + std::to_string(SkippedCount));
    Label1.SetHint(StatusBar1.PanelText());
  }
}

}  // namespace pl
