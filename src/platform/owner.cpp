#include "platform/owner.h"

#include <aclapi.h>
#include <sddl.h>

#include "platform/fs/pathtext.h"
#include "platform/handles.h"

namespace pl {

namespace {

std::vector<BYTE> SidBytes(PSID sid) {
  if (!sid || !IsValidSid(sid)) return {};
  const BYTE* p = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(p, p + GetLengthSid(sid));
}

// One part of this process's token: its user or the owner of what it makes.
std::vector<BYTE> TokenSid(TOKEN_INFORMATION_CLASS what, HANDLE process = GetCurrentProcess()) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  KernelHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, what, buffer.data(), size, &size)) return {};
  PSID sid = what == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                               : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
  return SidBytes(sid);
}

std::wstring SidText(const std::vector<BYTE>& sid) {
  if (sid.empty()) return std::wstring();
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text)) return std::wstring();
  std::wstring result(text);
  LocalFree(text);
  return result;
}

}  // namespace

bool SystemFileOwner(HANDLE file, std::vector<BYTE>& owner) {
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  owner = SidBytes(sid);
  LocalFree(descriptor);
  return !owner.empty();
}

FileOwnerQuery QueryFileOwner = &SystemFileOwner;

namespace {
// Read before the program's entry, while there is one thread: every thread asks for them.
const std::vector<BYTE> g_user = TokenSid(TokenUser), g_defaultOwner = TokenSid(TokenOwner);
}  // namespace

const std::vector<BYTE>& CurrentUserSid() { return g_user; }

std::vector<BYTE> ProcessUserSid(DWORD processId) {
  KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  return process ? TokenSid(TokenUser, process.get()) : std::vector<BYTE>();
}
const std::vector<BYTE>& CurrentDefaultOwnerSid() { return g_defaultOwner; }

bool OwnedByCurrentUser(HANDLE file) {
  std::vector<BYTE> owner;
  if (!QueryFileOwner(file, owner) || owner.empty()) return false;
  return owner == CurrentUserSid() || owner == CurrentDefaultOwnerSid();
}

bool OwnedByCurrentUser(const std::wstring& path) {
  FileHandle file(CreateFileW(LongPath(path).c_str(), READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && OwnedByCurrentUser(file.get());
}

bool MakePrivateFolder(const std::wstring& path) {
  // Full control for this user, the system and the administrators; nothing inherited from
  // above, so that a folder others may write gives them nothing here.
  const std::wstring user = SidText(CurrentUserSid());
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!user.empty()) {
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr))
      attributes.lpSecurityDescriptor = descriptor;
  }
  const bool made = CreateDirectoryW(LongPath(path).c_str(), &attributes) != FALSE;
  const DWORD error = GetLastError();
  if (descriptor) LocalFree(descriptor);
  return made || error == ERROR_ALREADY_EXISTS;
}

}  // namespace pl
