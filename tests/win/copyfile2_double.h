// A stand-in for the system's CopyFile2, which Wine lacks, keeping its documented contract on
// real files: the copy made only where no file has the name (COPY_FILE_FAIL_IF_EXISTS), a
// symbolic link copied as a link, not followed (COPY_FILE_COPY_SYMLINK), the
// progress routine told as the stream starts and after each chunk, a cancel answered with
// ERROR_REQUEST_ABORTED and no copy left, the source's attributes and times given to the copy
// once its bytes are in.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/fs/copy.h"

namespace plt {

class CopyFile2Double {
 public:
  // The calls to put in place: its copy, and the system's attribute call, recorded.
  pl::CopyCalls Calls();
  HRESULT Copy(PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params);
  HRESULT CopyLink(HANDLE in, PCWSTR to, DWORD flags);  // closes `in`

  DWORD chunk = 256 * 1024;
  int copies = 0;      // calls of the copy
  int linksCopied = 0;  // of them, links copied as links
  bool sawFailIfExists = true;
  bool sawCopySymlink = true;  // every call asked for links to be copied as links
  // Each attribute call made through the seam: the file's name when it was made, and the
  // attributes given.
  struct AttributeCall {
    std::wstring name;
    DWORD attributes;
  };
  std::vector<AttributeCall> attributeCalls;
  // The attribute call with this number (from 1) fails with this error; 0: none fails.
  int failAttributeCall = 0;
  // The next copy refuses its source with this error, as it refuses what it may not copy
  // (a link, without the right to make links); 0: none does.
  DWORD refuseSource = 0;
  DWORD attributeError = ERROR_ACCESS_DENIED;
  // The path a handle's file has now, as Windows gives it once a folder above the file was
  // renamed (Wine keeps the path the file was opened by): the file of this number is at
  // `movedTo`; 0: every path as the system gives it.
  ULONGLONG movedFile = 0;
  std::wstring movedTo;
};

}  // namespace plt
