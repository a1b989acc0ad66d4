#include "copyfile2_double.h"

#include <winioctl.h>

#include <utility>

namespace plt {

namespace {

std::wstring NameOf(HANDLE h) {
  wchar_t buffer[2048];
  const DWORD n = GetFinalPathNameByHandleW(h, buffer, 2048, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 2048) return L"";
  const std::wstring path(buffer, n);
  return path.substr(path.rfind(L'\\') + 1);
}

bool IsSymbolicLink(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

}  // namespace

// The link itself, its reparse data as it is: the copy leads where the source leads. The
// source's handle is closed.
HRESULT CopyFile2Double::CopyLink(HANDLE in, PCWSTR to, DWORD flags) {
  ++linksCopied;
  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const BOOL read = DeviceIoControl(in, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &got, nullptr);
  const DWORD readError = GetLastError();
  CloseHandle(in);
  if (!read) return HRESULT_FROM_WIN32(readError);
  HANDLE out = CreateFileW(to, GENERIC_WRITE | DELETE, 0, nullptr,
                           (flags & COPY_FILE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (out == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  DWORD none = 0;
  const BOOL set = DeviceIoControl(out, FSCTL_SET_REPARSE_POINT, data.data(), got, nullptr, 0,
                                   &none, nullptr);
  const DWORD err = set ? 0 : GetLastError();
  if (!set) {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof gone);
  }
  CloseHandle(out);
  return set ? S_OK : HRESULT_FROM_WIN32(err);
}

pl::CopyCalls CopyFile2Double::Calls() {
  pl::CopyCalls calls;
  calls.copyFile2 = [this](PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params) {
    return Copy(from, to, params);
  };
  calls.setFileInformation = [this](HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size) {
    if (what == FileBasicInfo) {
      attributeCalls.push_back({NameOf(h), static_cast<FILE_BASIC_INFO*>(info)->FileAttributes});
      if (static_cast<int>(attributeCalls.size()) == failAttributeCall) {
        SetLastError(attributeError);
        return FALSE;
      }
    }
    return SetFileInformationByHandle(h, what, info, size);
  };
  calls.finalPath = [this](HANDLE h, LPWSTR path, DWORD size, DWORD flags) -> DWORD {
    BY_HANDLE_FILE_INFORMATION info;
    if (movedFile == 0 || !GetFileInformationByHandle(h, &info) ||
        ((static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) != movedFile)
      return GetFinalPathNameByHandleW(h, path, size, flags);
    const std::wstring now = L"\\\\?\\" + movedTo;
    if (now.size() >= size) return static_cast<DWORD>(now.size() + 1);
    now.copy(path, now.size());
    path[now.size()] = L'\0';
    return static_cast<DWORD>(now.size());
  };
  return calls;
}

HRESULT CopyFile2Double::Copy(PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params) {
  ++copies;
  if (!params || params->dwSize != sizeof *params) return E_INVALIDARG;
  sawFailIfExists = sawFailIfExists && (params->dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS);
  const bool linkAsLink = (params->dwCopyFlags & COPY_FILE_COPY_SYMLINK) != 0;
  sawCopySymlink = sawCopySymlink && linkAsLink;
  if (const DWORD refused = std::exchange(refuseSource, 0)) return HRESULT_FROM_WIN32(refused);
  // As the system's copy opens its source: sharing reading and deletion; a link as itself.
  HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, linkAsLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  if (linkAsLink && IsSymbolicLink(in)) return CopyLink(in, to, params->dwCopyFlags);
  const DWORD disposition = (params->dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
  HANDLE out = CreateFileW(to, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                           nullptr, disposition, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    CloseHandle(in);
    return HRESULT_FROM_WIN32(err);
  }
  LARGE_INTEGER size{};
  GetFileSizeEx(in, &size);
  const ULONGLONG total = static_cast<ULONGLONG>(size.QuadPart);
  auto tell = [&](const COPYFILE2_MESSAGE& m) {
    if (params->pfCancel && *params->pfCancel) return COPYFILE2_PROGRESS_CANCEL;
    return params->pProgressRoutine ? params->pProgressRoutine(&m, params->pvCallbackContext)
                                    : COPYFILE2_PROGRESS_CONTINUE;
  };
  // A cancel (or a stop) deletes what was made and ends with ERROR_REQUEST_ABORTED.
  auto abort = [&] {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(out);
    CloseHandle(in);
    return HRESULT_FROM_WIN32(ERROR_REQUEST_ABORTED);
  };
  COPYFILE2_MESSAGE m{};
  m.Type = COPYFILE2_CALLBACK_STREAM_STARTED;
  m.Info.StreamStarted.dwStreamNumber = 1;
  m.Info.StreamStarted.hSourceFile = in;
  m.Info.StreamStarted.hDestinationFile = out;
  m.Info.StreamStarted.uliStreamSize.QuadPart = total;
  m.Info.StreamStarted.uliTotalFileSize.QuadPart = total;
  if (tell(m) != COPYFILE2_PROGRESS_CONTINUE) return abort();
  std::vector<char> buffer(chunk);
  ULONGLONG done = 0, number = 0;
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(in, buffer.data(), chunk, &got, nullptr)) {
      const DWORD err = GetLastError();
      abort();
      return HRESULT_FROM_WIN32(err);
    }
    if (got == 0) break;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) {
      const DWORD err = put != got && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
      abort();
      return HRESULT_FROM_WIN32(err);
    }
    done += got;
    m = {};
    m.Type = COPYFILE2_CALLBACK_CHUNK_FINISHED;
    auto& c = m.Info.ChunkFinished;
    c.dwStreamNumber = 1;
    c.hSourceFile = in;
    c.hDestinationFile = out;
    c.uliChunkNumber.QuadPart = number++;
    c.uliChunkSize.QuadPart = got;
    c.uliStreamSize.QuadPart = c.uliTotalFileSize.QuadPart = total;
    c.uliStreamBytesTransferred.QuadPart = c.uliTotalBytesTransferred.QuadPart = done;
    if (tell(m) != COPYFILE2_PROGRESS_CONTINUE) return abort();
  }
  // The source's times and attributes, read-only and hidden marks included.
  FILE_BASIC_INFO basic{};
  GetFileInformationByHandleEx(in, FileBasicInfo, &basic, sizeof basic);
  basic.FileAttributes &= ~FILE_ATTRIBUTE_ENCRYPTED;
  SetFileInformationByHandle(out, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(out);
  CloseHandle(in);
  return S_OK;
}

}  // namespace plt
